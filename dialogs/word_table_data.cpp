// The built-in dialog words, one table per language, UTF-8. Word 123 keeps the English
// "Rate" in every language but Italian.
#include "dialogs/word_table_data.h"

#include <iterator>

#include "dialogs/word_table.h"

namespace {

// English: the reference row; every other row translates it word for word.
constexpr const char* kEnglish[] = {
    "Preview",                              // 0
    "Original",
    "Result",
    "OK",
    "Cancel",
    "Lock preview",                         // 5
    "Copy Result to Original",
    "Contrast",
    "Brightness",
    "Hue",
    "Saturation",                           // 10
    "Value",
    "Base color",
    "New color",
    "Luminosity",
    "Red",                                  // 15
    "Green",
    "Blue",
    "Filter values",
    "Presets",
    "Divisor",                              // 20
    "Load",
    "Save",
    "Equalization",
    "Threshold",
    "Equalize",                             // 25
    "Histogram",
    "Gray",
    "Light",
    "Left",
    "Top",                                  // 30
    "Width",
    "Height",
    "Color",
    "Original image quantity",
    "Lens",                                 // 35
    "Refraction",
    "Parameters Preview",
    "Quality",
    "DCT method",
    "Smoothing factor",                     // 40
    "Gray scale",
    "Optimal Huffman",
    "Original size",
    "Compressed size",
    "Advanced",                             // 45
    "Progressive",
    "Compression",
    "Image index",
    "Photometric",
    "Scanned document info",                // 50
    "Name",
    "Description",
    "Page name",
    "Page number",
    "of",                                   // 55
    "Horiz. Position (inch)",
    "Vert. Position (inch)",
    "Colors",
    "Transparent",
    "Transparent color",                    // 60
    "Interlaced",
    "Background",
    "Horiz. Position",
    "Vert. Position",
    "Delay time",                           // 65
    "Filter",
    "Wave",
    "Amplitude",
    "Wave length",
    "Phase",                                // 70
    "Reflective",
    "User filter",
    "Morphing filters",
    "Window size",
    "Maximum",                              // 75
    "Minimum",
    "Opening",
    "Closing",
    "Rotate",
    "Flip",                                 // 80
    "Horizontal",
    "Vertical",
    "Frequency domain image",
    "Select the region to clean",
    "Clear",                                // 85
    "Reset",
    "Animate",
    "Load filter",
    "Save filter",
    "Bump map",                             // 90
    "Print",
    "Margins",
    "inches",
    "Right",
    "Bottom",                               // 95
    "Position",
    "Size",
    "Normal",
    "Fit to page",
    "Stretch to page",                      // 100
    "Specified size",
    "Gamma correction",
    "Value",
    "Print Setup",
    "Left Margin",                          // 105
    "Top Margin",
    "Right Margin",
    "Bottom Margin",
    "Location/size",
    "Top Left",                             // 110
    "Top Center",
    "Top Right",
    "Center Left",
    "Center",
    "Center Right",                         // 115
    "Bottom Left",
    "Bottom Center",
    "Bottom Right",
    "Close",
    "Apply",                                // 120
    "Measure Units",
    "Units",
    "Rate",
};
// kWordCount comes from word_table.h, so this check ties the reference row to the table width.
// InitWordTable stores entry i at id i, and GetWord falls back to this row for every empty entry
// of the other rows, so a gap here would leave that id empty in every language that relies on the
// fallback. Ids are positions, not keys: inserting a word in the middle shifts every later id by
// one, so all eleven arrays and every caller's ids must move together. Ids 11 and 103 both hold
// "Value" and stay separate ids, so a row may word them differently.
static_assert(std::size(kEnglish) == kWordCount);

// Rows other than English must follow English entry for entry, because GetWord reads the same id
// from whichever row is asked. The per-row static_assert only counts entries, so two swapped words
// still compile. msSystem reaches this row only when the start language's primary id is 0x10,
// through MsgLanguageForLanguageId; otherwise only an explicit msItalian request reads it.
constexpr const char* kItalian[] = {
    "Anteprima",                            // 0
    "Originale",
    "Risultato",
    "OK",
    "Annulla",
    "Blocca anteprima",                     // 5
    "Copia risultato su originale",
    "Contrasto",
    "Luminosità",
    "Tonalità",
    "Saturazione",                          // 10
    "Valore",
    "Colore base",
    "Nuovo colore",
    "Luminanza",
    "Rosso",                                // 15
    "Verde",
    "Blu",
    "Valori filtro",
    "Predefiniti",
    "Divisore",                             // 20
    "Carica",
    "Salva",
    "Equalizzazione",
    "Soglia",
    "Equalizza",                            // 25
    "Istogramma",
    "Grigio",
    "Luce",
    "Sinistra",
    "Alto",                                 // 30
    "Larghezza",
    "Altezza",
    "Colore",
    "Quantità immagine originale",
    "Lente",                                // 35
    "Rifrazione",
    "Anteprima parametri",
    "Qualità",
    "Metodo DCT",
    "Fattore di smussatura",                // 40
    "Scala di grigi",
    "Huffman ottimale",
    "Dimensione originale",
    "Dimensione compressa",
    "Avanzate",                             // 45
    "Progressivo",
    "Compressione",
    "Indice immagine",
    "Fotometria",
    "Info documento acquisito",             // 50
    "Nome",
    "Descrizione",
    "Nome pagina",
    "Numero pagina",
    "di",                                   // 55
    "Posizione orizz. (pollici)",
    "Posizione vert. (pollici)",
    "Colori",
    "Trasparente",
    "Colore trasparente",                   // 60
    "Interlacciato",
    "Sfondo",
    "Posizione orizz.",
    "Posizione vert.",
    "Tempo di ritardo",                     // 65
    "Filtro",
    "Onda",
    "Ampiezza",
    "Lunghezza d'onda",
    "Fase",                                 // 70
    "Riflettente",
    "Filtro utente",
    "Filtri morfologici",
    "Dimensione finestra",
    "Massimo",                              // 75
    "Minimo",
    "Apertura",
    "Chiusura",
    "Ruota",
    "Capovolgi",                            // 80
    "Orizzontale",
    "Verticale",
    "Immagine nel dominio della frequenza",
    "Seleziona la regione da pulire",
    "Cancella",                             // 85
    "Ripristina",
    "Anima",
    "Carica filtro",
    "Salva filtro",
    "Mappa a rilievo",                      // 90
    "Stampa",
    "Margini",
    "pollici",
    "Destra",
    "Basso",                                // 95
    "Posizione",
    "Dimensione",
    "Normale",
    "Adatta alla pagina",
    "Estendi alla pagina",                  // 100
    "Dimensione specificata",
    "Correzione gamma",
    "Valore",
    "Imposta stampante",
    "Margine sinistro",                     // 105
    "Margine superiore",
    "Margine destro",
    "Margine inferiore",
    "Posizione/dimensione",
    "In alto a sinistra",                   // 110
    "In alto al centro",
    "In alto a destra",
    "Al centro a sinistra",
    "Centro",
    "Al centro a destra",                   // 115
    "In basso a sinistra",
    "In basso al centro",
    "In basso a destra",
    "Chiudi",
    "Applica",                              // 120
    "Unità di misura",
    "Unità",
    "Tasso",
};
// With exactly kWordCount entries, InitWordTable writes every id 0 to 123 of the Italian row. No
// Italian lookup takes the English fallback unless SetWord later stores an empty text at some id.
static_assert(std::size(kItalian) == kWordCount);

// msSystem selects this row for primary id 0x07. Entries spelled as in English, such as
// "Original", "OK" or "Filter", are stored as non-empty text, so they are shown from this row and
// are not reached through the English fallback.
constexpr const char* kGerman[] = {
    "Vorschau",                             // 0
    "Original",
    "Ergebnis",
    "OK",
    "Abbrechen",
    "Vorschau sperren",                     // 5
    "Ergebnis ins Original kopieren",
    "Kontrast",
    "Helligkeit",
    "Farbton",
    "Sättigung",                            // 10
    "Wert",
    "Grundfarbe",
    "Neue Farbe",
    "Luminanz",
    "Rot",                                  // 15
    "Grün",
    "Blau",
    "Filterwerte",
    "Voreinstellungen",
    "Teiler",                               // 20
    "Laden",
    "Speichern",
    "Angleichung",
    "Schwellenwert",
    "Angleichen",                           // 25
    "Histogramm",
    "Grau",
    "Licht",
    "Links",
    "Oben",                                 // 30
    "Breite",
    "Höhe",
    "Farbe",
    "Anteil des Originalbilds",
    "Linse",                                // 35
    "Brechung",
    "Parametervorschau",
    "Qualität",
    "DCT-Methode",
    "Glättungsfaktor",                      // 40
    "Graustufen",
    "Optimales Huffman",
    "Originalgröße",
    "Komprimierte Größe",
    "Erweitert",                            // 45
    "Progressiv",
    "Komprimierung",
    "Bildindex",
    "Photometrie",
    "Info zum gescannten Dokument",         // 50
    "Name",
    "Beschreibung",
    "Seitenname",
    "Seitennummer",
    "von",                                  // 55
    "Horiz. Position (Zoll)",
    "Vert. Position (Zoll)",
    "Farben",
    "Transparent",
    "Transparente Farbe",                   // 60
    "Zeilensprung",
    "Hintergrund",
    "Horiz. Position",
    "Vert. Position",
    "Verzögerung",                          // 65
    "Filter",
    "Welle",
    "Amplitude",
    "Wellenlänge",
    "Phase",                                // 70
    "Reflektierend",
    "Benutzerfilter",
    "Morphologische Filter",
    "Fenstergröße",
    "Maximum",                              // 75
    "Minimum",
    "Öffnung",
    "Schließung",
    "Drehen",
    "Spiegeln",                             // 80
    "Horizontal",
    "Vertikal",
    "Bild im Frequenzbereich",
    "Zu bereinigenden Bereich wählen",
    "Löschen",                              // 85
    "Zurücksetzen",
    "Animieren",
    "Filter laden",
    "Filter speichern",
    "Reliefkarte",                          // 90
    "Drucken",
    "Ränder",
    "Zoll",
    "Rechts",
    "Unten",                                // 95
    "Position",
    "Größe",
    "Normal",
    "Druckbereich auf Seite anpassen",
    "Auf Seite strecken",                   // 100
    "Angegebene Größe",
    "Gammakorrektur",
    "Wert",
    "Druckeinrichtung",
    "Linker Rand",                          // 105
    "Oberer Rand",
    "Rechter Rand",
    "Unterer Rand",
    "Position/Größe",
    "Oben links",                           // 110
    "Oben Mitte",
    "Oben rechts",
    "Mitte links",
    "Mitte",
    "Mitte rechts",                         // 115
    "Unten links",
    "Unten Mitte",
    "Unten rechts",
    "Schließen",
    "Übernehmen",                           // 120
    "Maßeinheiten",
    "Einheiten",
    "Rate",
};
// The row is full and all 124 entries are non-empty. An msGerman lookup and an msSystem lookup on
// a German locale therefore return the same text for every id, because the fallback that only the
// former applies never triggers.
static_assert(std::size(kGerman) == kWordCount);

// Primary id 0x0A selects this row for msSystem. Word 3 is "Aceptar"; every other built-in row
// keeps "OK" at that id, so the button text at id 3 is not the same literal across languages.
constexpr const char* kSpanish[] = {
    "Vista Previa",                         // 0
    "Original",
    "Resultado",
    "Aceptar",
    "Cancelar",
    "Bloquear vista previa",                // 5
    "Copiar resultado al original",
    "Contraste",
    "Brillo",
    "Tono",
    "Saturación",                           // 10
    "Valor",
    "Color base",
    "Color nuevo",
    "Luminosidad",
    "Rojo",                                 // 15
    "Verde",
    "Azul",
    "Valores del filtro",
    "Predefinidos",
    "Divisor",                              // 20
    "Cargar",
    "Guardar",
    "Ecualización",
    "Umbral",
    "Ecualizar",                            // 25
    "Histograma",
    "Gris",
    "Luz",
    "Izquierda",
    "Arriba",                               // 30
    "Ancho",
    "Alto",
    "Color",
    "Cantidad de imagen original",
    "Lente",                                // 35
    "Refracción",
    "Vista previa de parámetros",
    "Calidad",
    "Método DCT",
    "Factor de suavizado",                  // 40
    "Escala de grises",
    "Huffman óptimo",
    "Tamaño original",
    "Tamaño comprimido",
    "Avanzado",                             // 45
    "Progresivo",
    "Compresión",
    "Índice de imagen",
    "Fotométrica",
    "Info. del documento escaneado",        // 50
    "Nombre",
    "Descripción",
    "Nombre de página",
    "Número de página",
    "de",                                   // 55
    "Posición horiz. (pulgadas)",
    "Posición vert. (pulgadas)",
    "Colores",
    "Transparente",
    "Color transparente",                   // 60
    "Entrelazado",
    "Fondo",
    "Posición horiz.",
    "Posición vert.",
    "Tiempo de retardo",                    // 65
    "Filtro",
    "Onda",
    "Amplitud",
    "Longitud de onda",
    "Fase",                                 // 70
    "Reflectante",
    "Filtro de usuario",
    "Filtros morfológicos",
    "Tamaño de ventana",
    "Máximo",                               // 75
    "Mínimo",
    "Apertura",
    "Cierre",
    "Girar",
    "Voltear",                              // 80
    "Horizontal",
    "Vertical",
    "Imagen en el dominio de la frecuencia",
    "Seleccione la región a limpiar",
    "Borrar",                               // 85
    "Restablecer",
    "Animar",
    "Cargar filtro",
    "Guardar filtro",
    "Mapa de relieve",                      // 90
    "Imprimir",
    "Márgenes",
    "pulgadas",
    "Derecha",
    "Abajo",                                // 95
    "Posición",
    "Tamaño",
    "Normal",
    "Ajustar a la página",
    "Estirar a la página",                  // 100
    "Tamaño especificado",
    "Corrección gamma",
    "Valor",
    "Configurar impresión",
    "Margen izquierdo",                     // 105
    "Margen superior",
    "Margen derecho",
    "Margen inferior",
    "Ubicación/tamaño",
    "Arriba a la izquierda",                // 110
    "Arriba al centro",
    "Arriba a la derecha",
    "Centro a la izquierda",
    "Centro",
    "Centro a la derecha",                  // 115
    "Abajo a la izquierda",
    "Abajo al centro",
    "Abajo a la derecha",
    "Cerrar",
    "Aplicar",                              // 120
    "Unidades de medida",
    "Unidades",
    "Rate",
};
// Like every row check, this one fails at compile time, so a row that gains or loses an entry
// cannot build. Adding a word means adding it to all rows and raising kWordCount in word_table.h.
// A row meant to stop short must state its own count, as the Polish check does.
static_assert(std::size(kSpanish) == kWordCount);

// Primary id 0x0C selects this row for msSystem. The entries are UTF-8 byte strings, so each
// accented letter such as "é" takes two bytes. Code that measures or truncates these texts by byte
// count instead of by character can cut a letter in half.
constexpr const char* kFrench[] = {
    "Prévisualisation",                     // 0
    "Original",
    "Résultat",
    "OK",
    "Annuler",
    "Verrouiller l'aperçu",                 // 5
    "Copier le résultat vers l'original",
    "Contraste",
    "Luminosité",
    "Teinte",
    "Saturation",                           // 10
    "Valeur",
    "Couleur de base",
    "Nouvelle couleur",
    "Luminance",
    "Rouge",                                // 15
    "Vert",
    "Bleu",
    "Valeurs du filtre",
    "Préréglages",
    "Diviseur",                             // 20
    "Charger",
    "Enregistrer",
    "Égalisation",
    "Seuil",
    "Égaliser",                             // 25
    "Histogramme",
    "Gris",
    "Lumière",
    "Gauche",
    "Haut",                                 // 30
    "Largeur",
    "Hauteur",
    "Couleur",
    "Quantité d'image originale",
    "Lentille",                             // 35
    "Réfraction",
    "Aperçu des paramètres",
    "Qualité",
    "Méthode DCT",
    "Facteur de lissage",                   // 40
    "Niveaux de gris",
    "Huffman optimal",
    "Taille originale",
    "Taille compressée",
    "Avancé",                               // 45
    "Progressif",
    "Compression",
    "Index de l'image",
    "Photométrie",
    "Infos du document numérisé",           // 50
    "Nom",
    "Description",
    "Nom de la page",
    "Numéro de page",
    "sur",                                  // 55
    "Position horiz. (pouces)",
    "Position vert. (pouces)",
    "Couleurs",
    "Transparent",
    "Couleur transparente",                 // 60
    "Entrelacé",
    "Arrière-plan",
    "Position horiz.",
    "Position vert.",
    "Délai",                                // 65
    "Filtre",
    "Onde",
    "Amplitude",
    "Longueur d'onde",
    "Phase",                                // 70
    "Réfléchissant",
    "Filtre utilisateur",
    "Filtres morphologiques",
    "Taille de la fenêtre",
    "Maximum",                              // 75
    "Minimum",
    "Ouverture",
    "Fermeture",
    "Pivoter",
    "Retourner",                            // 80
    "Horizontal",
    "Vertical",
    "Image du domaine fréquentiel",
    "Sélectionnez la zone à nettoyer",
    "Effacer",                              // 85
    "Réinitialiser",
    "Animer",
    "Charger un filtre",
    "Enregistrer le filtre",
    "Carte de relief",                      // 90
    "Imprimer",
    "Marges",
    "pouces",
    "Droite",
    "Bas",                                  // 95
    "Position",
    "Taille",
    "Normal",
    "Adapter à la page",
    "Étirer à la page",                     // 100
    "Taille spécifiée",
    "Correction gamma",
    "Valeur",
    "Configuration de l'impression",
    "Marge gauche",                         // 105
    "Marge haute",
    "Marge droite",
    "Marge basse",
    "Emplacement/taille",
    "En haut à gauche",                     // 110
    "En haut au centre",
    "En haut à droite",
    "Au centre à gauche",
    "Centre",
    "Au centre à droite",                   // 115
    "En bas à gauche",
    "En bas au centre",
    "En bas à droite",
    "Fermer",
    "Appliquer",                            // 120
    "Unités de mesure",
    "Unités",
    "Rate",
};
// This row is complete, so msFrench and msSystem on a French locale give identical results for
// every id, with no entry falling back to English.
static_assert(std::size(kFrench) == kWordCount);

// Portuguese: word 87 keeps the English word.
constexpr const char* kPortuguese[] = {
    "Visualizar",                           // 0
    "Original",
    "Resultado",
    "OK",
    "Cancelar",
    "Bloquear visualização",                // 5
    "Copiar resultado para o original",
    "Contraste",
    "Brilho",
    "Matiz",
    "Saturação",                            // 10
    "Valor",
    "Cor base",
    "Nova cor",
    "Luminosidade",
    "Vermelho",                             // 15
    "Verde",
    "Azul",
    "Valores do filtro",
    "Predefinições",
    "Divisor",                              // 20
    "Carregar",
    "Salvar",
    "Equalização",
    "Limiar",
    "Equalizar",                            // 25
    "Histograma",
    "Cinza",
    "Luz",
    "Esquerda",
    "Superior",                             // 30
    "Largura",
    "Altura",
    "Cor",
    "Quantidade da imagem original",
    "Lente",                                // 35
    "Refração",
    "Visualizar parâmetros",
    "Qualidade",
    "Método DCT",
    "Fator de suavização",                  // 40
    "Escala de cinza",
    "Huffman otimizado",
    "Tamanho original",
    "Tamanho comprimido",
    "Avançado",                             // 45
    "Progressivo",
    "Compressão",
    "Índice da imagem",
    "Fotométrica",
    "Info. do documento digitalizado",      // 50
    "Nome",
    "Descrição",
    "Nome da página",
    "Número da página",
    "de",                                   // 55
    "Posição horiz. (polegadas)",
    "Posição vert. (polegadas)",
    "Cores",
    "Transparente",
    "Cor transparente",                     // 60
    "Entrelaçado",
    "Fundo",
    "Posição horiz.",
    "Posição vert.",
    "Tempo de atraso",                      // 65
    "Filtro",
    "Onda",
    "Amplitude",
    "Comprimento de onda",
    "Fase",                                 // 70
    "Refletivo",
    "Filtro do usuário",
    "Filtros morfológicos",
    "Tamanho da janela",
    "Máximo",                               // 75
    "Mínimo",
    "Abertura",
    "Fechamento",
    "Girar",
    "Inverter",                             // 80
    "Horizontal",
    "Vertical",
    "Imagem no domínio da frequência",
    "Selecione a região a limpar",
    "Limpar",                               // 85
    "Redefinir",
    "Animate",
    "Carregar filtro",
    "Salvar filtro",
    "Mapa de relevo",                       // 90
    "Imprimir",
    "Margens",
    "polegadas",
    "Direita",
    "Inferior",                             // 95
    "Posição",
    "Tamanho",
    "Normal",
    "Ajustar à página",
    "Esticar na página",                    // 100
    "Tamanho especificado",
    "Correção gama",
    "Valor",
    "Configurar impressão",
    "Margem esquerda",                      // 105
    "Margem superior",
    "Margem direita",
    "Margem inferior",
    "Local/tamanho",
    "Superior esquerdo",                    // 110
    "Superior central",
    "Superior direito",
    "Centro esquerdo",
    "Centro",
    "Centro direito",                       // 115
    "Inferior esquerdo",
    "Inferior central",
    "Inferior direito",
    "Fechar",
    "Aplicar",                              // 120
    "Unidades de medida",
    "Unidades",
    "Rate",
};
// Word 87 holds the English spelling as stored text, not as an empty entry. msSystem on a locale
// with primary id 0x16 returns whatever this row stores, with no fallback. If the entry were
// cleared, that path would show an empty label while msPortuguese would still show the English
// word.
static_assert(std::size(kPortuguese) == kWordCount);

// Greek: word 87 keeps the English word.
constexpr const char* kGreek[] = {
    "Προεπισκόπηση",                        // 0
    "Πρωτότυπο",
    "Αποτέλεσμα",
    "OK",
    "Άκυρο",
    "Κλείδωμα προεπισκόπησης",              // 5
    "Αντιγραφή αποτελέσματος στο πρωτότυπο",
    "Αντίθεση",
    "Φωτεινότητα",
    "Απόχρωση",
    "Κορεσμός",                             // 10
    "Τιμή",
    "Βασικό χρώμα",
    "Νέο χρώμα",
    "Λαμπρότητα",
    "Κόκκινο",                              // 15
    "Πράσινο",
    "Μπλε",
    "Τιμές φίλτρου",
    "Προεπιλογές",
    "Διαιρέτης",                            // 20
    "Φόρτωση",
    "Αποθήκευση",
    "Εξισορρόπηση",
    "Κατώφλι",
    "Εξισορρόπηση",                         // 25
    "Ιστόγραμμα",
    "Γκρι",
    "Φως",
    "Αριστερά",
    "Πάνω",                                 // 30
    "Πλάτος",
    "Ύψος",
    "Χρώμα",
    "Ποσότητα αρχικής εικόνας",
    "Φακός",                                // 35
    "Διάθλαση",
    "Προεπισκόπηση παραμέτρων",
    "Ποιότητα",
    "Μέθοδος DCT",
    "Συντελεστής εξομάλυνσης",              // 40
    "Κλίμακα του γκρι",
    "Βέλτιστο Huffman",
    "Αρχικό μέγεθος",
    "Συμπιεσμένο μέγεθος",
    "Για προχωρημένους",                    // 45
    "Προοδευτική",
    "Συμπίεση",
    "Δείκτης εικόνας",
    "Φωτομετρία",
    "Πληροφορίες σαρωμένου εγγράφου",       // 50
    "Όνομα",
    "Περιγραφή",
    "Όνομα σελίδας",
    "Αριθμός σελίδας",
    "από",                                  // 55
    "Οριζ. θέση (ίντσες)",
    "Κατακ. θέση (ίντσες)",
    "Χρώματα",
    "Διαφανές",
    "Διαφανές χρώμα",                       // 60
    "Πεπλεγμένο",
    "Φόντο",
    "Οριζ. θέση",
    "Κατακ. θέση",
    "Χρόνος καθυστέρησης",                  // 65
    "Φίλτρο",
    "Κύμα",
    "Εύρος",
    "Μήκος κύματος",
    "Φάση",                                 // 70
    "Ανακλαστικό",
    "Φίλτρο χρήστη",
    "Μορφολογικά φίλτρα",
    "Μέγεθος παραθύρου",
    "Μέγιστο",                              // 75
    "Ελάχιστο",
    "Άνοιγμα",
    "Κλείσιμο",
    "Περιστροφή",
    "Αναστροφή",                            // 80
    "Οριζόντια",
    "Κατακόρυφα",
    "Εικόνα πεδίου συχνοτήτων",
    "Επιλέξτε την περιοχή για καθαρισμό",
    "Καθαρισμός",                           // 85
    "Επαναφορά",
    "Animate",
    "Φόρτωση φίλτρου",
    "Αποθήκευση φίλτρου",
    "Χάρτης ανάγλυφου",                     // 90
    "Εκτύπωση",
    "Περιθώρια",
    "ίντσες",
    "Δεξιά",
    "Κάτω",                                 // 95
    "Θέση",
    "Μέγεθος",
    "Κανονικό",
    "Εφαρμόστε στήν σελίδα",
    "Τέντωμα στη σελίδα",                   // 100
    "Καθορισμένο μέγεθος",
    "Διόρθωση γάμμα",
    "Τιμή",
    "Ρύθμιση εκτύπωσης",
    "Αριστερό περιθώριο",                   // 105
    "Πάνω περιθώριο",
    "Δεξί περιθώριο",
    "Κάτω περιθώριο",
    "Θέση/μέγεθος",
    "Πάνω αριστερά",                        // 110
    "Πάνω κέντρο",
    "Πάνω δεξιά",
    "Κέντρο αριστερά",
    "Κέντρο",
    "Κέντρο δεξιά",                         // 115
    "Κάτω αριστερά",
    "Κάτω κέντρο",
    "Κάτω δεξιά",
    "Κλείσιμο",
    "Εφαρμογή",                             // 120
    "Μονάδες μέτρησης",
    "Μονάδες",
    "Rate",
};
// Each Greek letter takes two bytes in UTF-8, so these entries are longer in bytes than in
// characters. msSystem selects this row for primary id 0x08. As in the Portuguese row, word 87 is
// stored text and reaches the user without passing through the fallback.
static_assert(std::size(kGreek) == kWordCount);

// Russian: words 87 and 99 keep the English words.
constexpr const char* kRussian[] = {
    "Просмотр",                             // 0
    "Оригинал",
    "Результат",
    "OK",
    "Отмена",
    "Закрепить просмотр",                   // 5
    "Копировать результат в оригинал",
    "Контраст",
    "Яркость",
    "Оттенок",
    "Насыщенность",                         // 10
    "Значение",
    "Базовый цвет",
    "Новый цвет",
    "Светимость",
    "Красный",                              // 15
    "Зеленый",
    "Синий",
    "Значения фильтра",
    "Предустановки",
    "Делитель",                             // 20
    "Загрузить",
    "Сохранить",
    "Выравнивание",
    "Порог",
    "Выровнять",                            // 25
    "Гистограмма",
    "Серый",
    "Свет",
    "Слева",
    "Сверху",                               // 30
    "Ширина",
    "Высота",
    "Цвет",
    "Доля исходного изображения",
    "Линза",                                // 35
    "Преломление",
    "Просмотр параметров",
    "Качество",
    "Метод DCT",
    "Коэффициент сглаживания",              // 40
    "Оттенки серого",
    "Оптимальный Хаффман",
    "Исходный размер",
    "Размер после сжатия",
    "Дополнительно",                        // 45
    "Прогрессивный",
    "Сжатие",
    "Номер изображения",
    "Фотометрия",
    "Сведения о сканированном документе",   // 50
    "Имя",
    "Описание",
    "Имя страницы",
    "Номер страницы",
    "из",                                   // 55
    "Гориз. позиция (дюймы)",
    "Верт. позиция (дюймы)",
    "Цвета",
    "Прозрачный",
    "Прозрачный цвет",                      // 60
    "Чересстрочный",
    "Фон",
    "Гориз. позиция",
    "Верт. позиция",
    "Задержка",                             // 65
    "Фильтр",
    "Волна",
    "Амплитуда",
    "Длина волны",
    "Фаза",                                 // 70
    "Отражающий",
    "Пользовательский фильтр",
    "Морфологические фильтры",
    "Размер окна",
    "Максимум",                             // 75
    "Минимум",
    "Размыкание",
    "Замыкание",
    "Повернуть",
    "Отразить",                             // 80
    "По горизонтали",
    "По вертикали",
    "Изображение в частотной области",
    "Выберите область для очистки",
    "Очистить",                             // 85
    "Сбросить",
    "Animate",
    "Загрузить фильтр",
    "Сохранить фильтр",
    "Карта рельефа",                        // 90
    "Печать",
    "Поля",
    "дюймы",
    "Справа",
    "Снизу",                                // 95
    "Позиция",
    "Размер",
    "Обычный",
    "Fit to page",
    "Растянуть на страницу",                // 100
    "Заданный размер",
    "Гамма-коррекция",
    "Значение",
    "Настройка печати",
    "Левое поле",                           // 105
    "Верхнее поле",
    "Правое поле",
    "Нижнее поле",
    "Положение/размер",
    "Вверху слева",                         // 110
    "Вверху по центру",
    "Вверху справа",
    "В центре слева",
    "По центру",
    "В центре справа",                      // 115
    "Внизу слева",
    "Внизу по центру",
    "Внизу справа",
    "Закрыть",
    "Применить",                            // 120
    "Единицы измерения",
    "Единицы",
    "Rate",
};
// Words 87 and 99 are stored in English rather than left empty. This keeps them visible under
// msSystem for primary id 0x19, the lookup path that never consults the English row.
static_assert(std::size(kRussian) == kWordCount);

// Primary id 0x13 selects this row for msSystem. Some entries carry a diaeresis, which is stored
// as a two-byte UTF-8 sequence like the other accented letters.
constexpr const char* kDutch[] = {
    "Voorbeeld",                            // 0
    "Origineel",
    "Resultaat",
    "OK",
    "Annuleren",
    "Voorbeeld vergrendelen",               // 5
    "Resultaat naar origineel kopiëren",
    "Contrast",
    "Helderheid",
    "Tint",
    "Verzadiging",                          // 10
    "Waarde",
    "Basiskleur",
    "Nieuwe kleur",
    "Lichtsterkte",
    "Rood",                                 // 15
    "Groen",
    "Blauw",
    "Filterwaarden",
    "Voorinstellingen",
    "Deler",                                // 20
    "Laden",
    "Opslaan",
    "Egalisatie",
    "Drempel",
    "Egaliseren",                           // 25
    "Histogram",
    "Grijs",
    "Licht",
    "Links",
    "Boven",                                // 30
    "Breedte",
    "Hoogte",
    "Kleur",
    "Aandeel originele afbeelding",
    "Lens",                                 // 35
    "Breking",
    "Voorbeeld parameters",
    "Kwaliteit",
    "DCT-methode",
    "Afvlakkingsfactor",                    // 40
    "Grijswaarden",
    "Optimale Huffman",
    "Oorspronkelijke grootte",
    "Gecomprimeerde grootte",
    "Geavanceerd",                          // 45
    "Progressief",
    "Compressie",
    "Afbeeldingsindex",
    "Fotometrisch",
    "Info gescand document",                // 50
    "Naam",
    "Beschrijving",
    "Paginanaam",
    "Paginanummer",
    "van",                                  // 55
    "Horiz. positie (inch)",
    "Vert. positie (inch)",
    "Kleuren",
    "Transparant",
    "Transparante kleur",                   // 60
    "Geïnterlinieerd",
    "Achtergrond",
    "Horiz. positie",
    "Vert. positie",
    "Vertraging",                           // 65
    "Filter",
    "Golf",
    "Amplitude",
    "Golflengte",
    "Fase",                                 // 70
    "Reflecterend",
    "Gebruikersfilter",
    "Morfologische filters",
    "Venstergrootte",
    "Maximum",                              // 75
    "Minimum",
    "Opening",
    "Sluiting",
    "Draaien",
    "Spiegelen",                            // 80
    "Horizontaal",
    "Verticaal",
    "Afbeelding in frequentiedomein",
    "Selecteer het gebied om op te schonen",
    "Wissen",                               // 85
    "Herstellen",
    "Animeren",
    "Filter laden",
    "Filter opslaan",
    "Reliëfkaart",                          // 90
    "Afdrukken",
    "Marges",
    "inch",
    "Rechts",
    "Onder",                                // 95
    "Positie",
    "Grootte",
    "Normaal",
    "Passend in pagina",
    "Uitrekken tot pagina",                 // 100
    "Opgegeven grootte",
    "Gammacorrectie",
    "Waarde",
    "Afdrukinstellingen",
    "Linkermarge",                          // 105
    "Bovenmarge",
    "Rechtermarge",
    "Ondermarge",
    "Locatie/grootte",
    "Linksboven",                           // 110
    "Middenboven",
    "Rechtsboven",
    "Linksmidden",
    "Midden",
    "Rechtsmidden",                         // 115
    "Linksonder",
    "Middenonder",
    "Rechtsonder",
    "Sluiten",
    "Toepassen",                            // 120
    "Maateenheden",
    "Eenheden",
    "Rate",
};
// The row is fully filled. Because every entry is non-empty, GetWord(id, msDutch) never reads the
// English row for any id 0 to 123.
static_assert(std::size(kDutch) == kWordCount);

// Swedish: word 99 is "Exakt" (exact size), not a translation of "Fit to page".
constexpr const char* kSwedish[] = {
    "Granska",                              // 0
    "Original",
    "Resultat",
    "OK",
    "Avbryt",
    "Lås förhandsgranskning",               // 5
    "Kopiera resultat till original",
    "Kontrast",
    "Ljusstyrka",
    "Nyans",
    "Mättnad",                              // 10
    "Värde",
    "Grundfärg",
    "Ny färg",
    "Luminans",
    "Röd",                                  // 15
    "Grön",
    "Blå",
    "Filtervärden",
    "Förinställningar",
    "Delare",                               // 20
    "Läs in",
    "Spara",
    "Utjämning",
    "Tröskel",
    "Utjämna",                              // 25
    "Histogram",
    "Grå",
    "Ljus",
    "Vänster",
    "Överkant",                             // 30
    "Bredd",
    "Höjd",
    "Färg",
    "Andel originalbild",
    "Lins",                                 // 35
    "Brytning",
    "Förhandsgranska parametrar",
    "Kvalitet",
    "DCT-metod",
    "Utjämningsfaktor",                     // 40
    "Gråskala",
    "Optimerad Huffman",
    "Originalstorlek",
    "Komprimerad storlek",
    "Avancerat",                            // 45
    "Progressiv",
    "Komprimering",
    "Bildindex",
    "Fotometrisk",
    "Info om skannat dokument",             // 50
    "Namn",
    "Beskrivning",
    "Sidnamn",
    "Sidnummer",
    "av",                                   // 55
    "Vågr. position (tum)",
    "Lodr. position (tum)",
    "Färger",
    "Genomskinlig",
    "Genomskinlig färg",                    // 60
    "Sammanflätad",
    "Bakgrund",
    "Vågr. position",
    "Lodr. position",
    "Fördröjning",                          // 65
    "Filter",
    "Våg",
    "Amplitud",
    "Våglängd",
    "Fas",                                  // 70
    "Reflekterande",
    "Användarfilter",
    "Morfologiska filter",
    "Fönsterstorlek",
    "Maximum",                              // 75
    "Minimum",
    "Öppning",
    "Slutning",
    "Rotera",
    "Vänd",                                 // 80
    "Vågrät",
    "Lodrät",
    "Bild i frekvensdomän",
    "Markera området som ska rensas",
    "Rensa",                                // 85
    "Återställ",
    "Animera",
    "Läs in filter",
    "Spara filter",
    "Reliefkarta",                          // 90
    "Skriv ut",
    "Marginaler",
    "tum",
    "Höger",
    "Nederkant",                            // 95
    "Placering",
    "Storlek",
    "Normal",
    "Exakt",
    "Sträck ut till sidan",                 // 100
    "Angiven storlek",
    "Gammakorrigering",
    "Värde",
    "Skrivarinställningar",
    "Vänstermarginal",                      // 105
    "Övre marginal",
    "Högermarginal",
    "Nedre marginal",
    "Placering/storlek",
    "Uppe till vänster",                    // 110
    "Uppe i mitten",
    "Uppe till höger",
    "Mitten till vänster",
    "Mitten",
    "Mitten till höger",                    // 115
    "Nere till vänster",
    "Nere i mitten",
    "Nere till höger",
    "Stäng",
    "Verkställ",                            // 120
    "Måttenheter",
    "Enheter",
    "Rate",
};
// MsgLanguageForLanguageId maps only eight primary ids to their own rows, and Swedish is not one
// of them. This row is therefore read only through an explicit msSwedish request or through
// WordTable(), never through msSystem.
static_assert(std::size(kSwedish) == kWordCount);

// Polish: no word 123 (it falls back to English); letters of code page 1252 only,
// so "ó" is the one accented letter.
constexpr const char* kPolish[] = {
    "Podglad",                              // 0
    "Oryginal",
    "Wynik",
    "OK",
    "Rezygnuj",
    "Zablokuj podglad",                     // 5
    "Kopiuj wynik do oryginalu",
    "Kontrast",
    "Jasnosc",
    "Odcien",
    "Nasycenie",                            // 10
    "Wartosc",
    "Kolor bazowy",
    "Nowy kolor",
    "Luminancja",
    "Czerwony",                             // 15
    "Zielony",
    "Niebieski",
    "Wartosci filtra",
    "Ustawienia wstepne",
    "Dzielnik",                             // 20
    "Wczytaj",
    "Zapisz",
    "Wyrównanie",
    "Próg",
    "Wyrównaj",                             // 25
    "Histogram",
    "Szary",
    "Swiatlo",
    "Od lewej",
    "Od góry",                              // 30
    "Szerokosc",
    "Wysokosc",
    "Kolor",
    "Udzial oryginalnego obrazu",
    "Soczewka",                             // 35
    "Refrakcja",
    "Podglad parametrów",
    "Jakosc",
    "Metoda DCT",
    "Wspólczynnik wygladzania",             // 40
    "Skala szarosci",
    "Optymalny Huffman",
    "Rozmiar oryginalny",
    "Rozmiar po kompresji",
    "Zaawansowane",                         // 45
    "Progresywny",
    "Kompresja",
    "Indeks obrazu",
    "Fotometria",
    "Informacje o skanie",                  // 50
    "Nazwa",
    "Opis",
    "Nazwa strony",
    "Numer strony",
    "z",                                    // 55
    "Pozycja poz. (cale)",
    "Pozycja pion. (cale)",
    "Kolory",
    "Przezroczysty",
    "Kolor przezroczysty",                  // 60
    "Z przeplotem",
    "Tlo",
    "Pozycja poz.",
    "Pozycja pion.",
    "Opóznienie",                           // 65
    "Filtr",
    "Fala",
    "Amplituda",
    "Dlugosc fali",
    "Faza",                                 // 70
    "Odblaskowy",
    "Filtr uzytkownika",
    "Filtry morfologiczne",
    "Rozmiar okna",
    "Maksimum",                             // 75
    "Minimum",
    "Otwarcie",
    "Zamkniecie",
    "Obróc",
    "Odwróc",                               // 80
    "Poziomo",
    "Pionowo",
    "Obraz w dziedzinie czestotliwosci",
    "Zaznacz obszar do oczyszczenia",
    "Wyczysc",                              // 85
    "Resetuj",
    "Animuj",
    "Wczytaj filtr",
    "Zapisz filtr",
    "Mapa wypuklosci",                      // 90
    "Drukuj",
    "Marginesy",
    "cale",
    "Od prawej",
    "Od dolu",                              // 95
    "Pozycja",
    "Rozmiar",
    "Normalny",
    "Dopasuj do strony",
    "Rozciagnij na strone",                 // 100
    "Okreslony rozmiar",
    "Korekcja gamma",
    "Wartosc",
    "Ustawienia wydruku",
    "Lewy margines",                        // 105
    "Górny margines",
    "Prawy margines",
    "Dolny margines",
    "Polozenie/rozmiar",
    "Lewy górny",                           // 110
    "Górny srodkowy",
    "Prawy górny",
    "Lewy srodkowy",
    "Srodek",
    "Prawy srodkowy",                       // 115
    "Lewy dolny",
    "Dolny srodkowy",
    "Prawy dolny",
    "Zamknij",
    "Zastosuj",                             // 120
    "Jednostki miary",
    "Jednostki",
};
// The check allows exactly 123 entries, so InitWordTable's loop, bounded by words.size(), writes
// ids 0 to 122 and never touches id 123 of the Polish row. That entry stays empty from static
// initialization, and GetWord(123, msPolish) returns the English "Rate". msSystem never maps to
// Polish, so that empty entry is never returned as empty. If SetWord has stored a Polish word 123,
// a later InitWordTable call leaves it in place, while ids 0 to 122 are overwritten.
static_assert(std::size(kPolish) == kWordCount - 1);

}  // namespace

// Each array converts to a span of its own length: 124 entries for most rows and 123 for Polish.
// The span points into these static arrays, so it stays valid for the whole run. SetWord assigns
// each text into a std::string, so the table keeps its own copies rather than these pointers.
std::span<const char* const> BuiltInWords(TMsgLanguage language) {
  // The switch covers the same eleven languages that kFillOrder in InitWordTable lists. A language
  // added to one but not the other gets no built-in words: missing from the switch it yields an
  // empty span, and missing from kFillOrder it is never visited.
  switch (language) {
    // English is first in kFillOrder, but the fallback is applied at each GetWord call. The order
    // in which rows are filled therefore never changes which text a lookup returns.
    case msEnglish: return kEnglish;
    case msItalian: return kItalian;
    case msGerman: return kGerman;
    case msSpanish: return kSpanish;
    case msFrench: return kFrench;
    case msPortuguese: return kPortuguese;
    case msGreek: return kGreek;
    case msRussian: return kRussian;
    case msDutch: return kDutch;
    case msSwedish: return kSwedish;
    // This span has 123 entries, one fewer than the others. Code that walks it must stop at its
    // size, not at kWordCount, or it would read past the end of kPolish.
    case msPolish: return kPolish;
    // msSystem, msUser and any value outside the listed enumerators land here. The empty span
    // makes InitWordTable's inner loop run zero times, so those rows keep whatever they already
    // hold. For msUser that is only text stored through SetWord. The msSystem row is never read by
    // GetWord, which redirects msSystem to the row chosen by the start language.
    default: return {};
  }
}
