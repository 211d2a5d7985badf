// The open dialog's button pictures, drawn on first use: "IDB_PREVIEW" and "IDB_PLAY".
#pragma once
#include <QIcon>

QIcon PreviewGlyph();
QIcon PlayGlyph();
