// Internal to the port layer: the toolkit cursor of a cursor number.
#pragma once
#include <QCursor>

#include "platform/screen.h"

QCursor QCursorFor(TCursor number);
