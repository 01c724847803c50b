<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Dialogs</name>
    <message>
        <source>Open output folder</source>
        <translation>Ausgabeordner öffnen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>No file manager is installed to open the folder with. The folder is:

%1</source>
        <translation>Es ist kein Dateimanager installiert, der den Ordner öffnen könnte. Der Ordner ist:

%1</translation>
    </message>
    <message>
        <source>No web browser is installed to show the help with. The help page is:

%1</source>
        <translation>Es ist kein Webbrowser installiert, der die Hilfe anzeigen könnte. Die Hilfeseite ist:

%1</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Skip them</source>
        <translation>Überspringen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Wizard Steps</source>
        <translation>Assistent</translation>
    </message>
    <message>
        <source>Add &amp;Photos</source>
        <translation>&amp;Fotos</translation>
    </message>
    <message>
        <source>Step 1. Add Photo for batch processing</source>
        <translation>Schritt 1: Fotos zur Stapelverarbeitung hinzufügen</translation>
    </message>
    <message>
        <source>Add Fil&amp;ters</source>
        <translation>Fil&amp;ter</translation>
    </message>
    <message>
        <source>Step 2. Add Filters</source>
        <translation>Schritt 2: Filter hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Output</source>
        <translation>A&amp;usgabe</translation>
    </message>
    <message>
        <source>Step 3. Set Output Settings</source>
        <translation>Schritt 3: Ausgabe einstellen</translation>
    </message>
    <message>
        <source>P&amp;rocess</source>
        <translation>&amp;Verarbeiten</translation>
    </message>
    <message>
        <source>Process Photos</source>
        <translation>Fotos verarbeiten</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>Add Photo(s)</source>
        <translation>Fotos hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove Photo(s)</source>
        <translation>Fotos entfernen</translation>
    </message>
    <message>
        <source>Process</source>
        <translation>Verarbeiten</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Dimensions:</source>
        <translation>Abmessungen:</translation>
    </message>
    <message>
        <source>Last Modified:</source>
        <translation>Geändert:</translation>
    </message>
    <message>
        <source>Total: 0</source>
        <translation>Gesamt: 0</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Output folder:</source>
        <translation>Ausgabeordner:</translation>
    </message>
</context>
<context>
    <name>ProjectCommands</name>
    <message>
        <source>Kelbrin Project (*.kbpj)</source>
        <translation>Kelbrin-Projekt (*.kbpj)</translation>
    </message>
    <message>
        <source>Untitled.kbpj</source>
        <translation>Unbenannt.kbpj</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation>Projekt speichern</translation>
    </message>
    <message>
        <source>Open Project</source>
        <translation>Projekt öffnen</translation>
    </message>
    <message>
        <source>The project %1 is no longer there.</source>
        <translation>Das Projekt %1 ist nicht mehr vorhanden.</translation>
    </message>
    <message>
        <source>1 photo of the project was not found:</source>
        <translation>1 Foto des Projekts wurde nicht gefunden:</translation>
    </message>
    <message numerus="yes">
        <source>%n photos of the project were not found:</source>
        <translation>
            <numerusform>%n Foto des Projekts wurde nicht gefunden:</numerusform>
            <numerusform>%n Fotos des Projekts wurden nicht gefunden:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>... and %n more</source>
        <translation>
            <numerusform>… und %n weiteres</numerusform>
            <numerusform>… und %n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>kelbrin::FilterCatalogue</name>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Watermark Text</source>
        <translation>Wasserzeichen (Text)</translation>
    </message>
    <message>
        <source>Watermark Image</source>
        <translation>Wasserzeichen (Bild)</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>Color Balance</source>
        <translation>Farbbalance</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>Gamma Correction</source>
        <translation>Gammakorrektur</translation>
    </message>
    <message>
        <source>Hue / Saturation</source>
        <translation>Farbton / Sättigung</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>Spiegeln</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Drehen</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Aqua</translation>
    </message>
    <message>
        <source>Black and White</source>
        <translation>Schwarzweiß</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>Weichzeichnen</translation>
    </message>
    <message>
        <source>Add Border</source>
        <translation>Rahmen hinzufügen</translation>
    </message>
    <message>
        <source>Remove Border</source>
        <translation>Rahmen entfernen</translation>
    </message>
    <message>
        <source>Despeckle</source>
        <translation>Entflecken</translation>
    </message>
    <message>
        <source>Diffuse</source>
        <translation>Streuen</translation>
    </message>
    <message>
        <source>Dilate</source>
        <translation>Ausdehnen</translation>
    </message>
    <message>
        <source>Edge Enhance</source>
        <translation>Kanten betonen</translation>
    </message>
    <message>
        <source>Emboss</source>
        <translation>Prägen</translation>
    </message>
    <message>
        <source>Erode</source>
        <translation>Erodieren</translation>
    </message>
    <message>
        <source>Fire</source>
        <translation>Feuer</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>Graustufen</translation>
    </message>
    <message>
        <source>Mirror Rounded</source>
        <translation>Gerundet spiegeln</translation>
    </message>
    <message>
        <source>Negative</source>
        <translation>Negativ</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Rauschen</translation>
    </message>
    <message>
        <source>Pixelize</source>
        <translation>Verpixeln</translation>
    </message>
    <message>
        <source>Red Eye Correction</source>
        <translation>Rote-Augen-Korrektur</translation>
    </message>
    <message>
        <source>Red Eye Correction </source>
        <translation>Rote-Augen-Korrektur</translation>
    </message>
    <message>
        <source>Relief</source>
        <translation>Relief</translation>
    </message>
    <message>
        <source>ScanLine</source>
        <translation>Rasterzeilen</translation>
    </message>
    <message>
        <source>Sepia</source>
        <translation>Sepia</translation>
    </message>
    <message>
        <source>Sharpen</source>
        <translation>Schärfen</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Glätten</translation>
    </message>
    <message>
        <source>Soften</source>
        <translation>Abmildern</translation>
    </message>
    <message>
        <source>Swirl</source>
        <translation>Strudel</translation>
    </message>
    <message>
        <source>Twirl</source>
        <translation>Verwirbeln</translation>
    </message>
    <message>
        <source>Horizontal Wave</source>
        <translation>Horizontale Welle</translation>
    </message>
    <message>
        <source>Vertical Wave</source>
        <translation>Vertikale Welle</translation>
    </message>
    <message>
        <source>Annotate</source>
        <translation>Beschriften</translation>
    </message>
    <message>
        <source>Adjust Color</source>
        <translation>Farbe anpassen</translation>
    </message>
    <message>
        <source>Transform</source>
        <translation>Transformieren</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Effekte</translation>
    </message>
    <message>
        <source>Border</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>Wave</source>
        <translation>Welle</translation>
    </message>
</context>
<context>
    <name>kelbrin::Overwrite</name>
    <message>
        <source>Image %1 already exists.
Do you want to overwrite it?</source>
        <translation>Das Bild %1 ist bereits vorhanden.
Möchten Sie es überschreiben?</translation>
    </message>
    <message>
        <source>Image %1 is the source photo itself.
Do you want to replace it with its output?</source>
        <translation>Das Bild %1 ist das Quellfoto selbst.
Möchten Sie es durch seine Ausgabe ersetzen?</translation>
    </message>
    <message>
        <source>Image %1 is photo %2 of the list.
Do you want to replace it with the output of another photo?</source>
        <translation>Das Bild %1 ist Foto %2 der Liste.
Möchten Sie es durch die Ausgabe eines anderen Fotos ersetzen?</translation>
    </message>
    <message>
        <source>Image %1 was written by this run, for %2.
Do you want to overwrite it?</source>
        <translation>Das Bild %1 wurde in diesem Durchlauf für %2 geschrieben.
Möchten Sie es überschreiben?</translation>
    </message>
</context>
<context>
    <name>kelbrin::PhotoFileTypes</name>
    <message>
        <source>Common Photo Formats</source>
        <translation>Gängige Fotoformate</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Alle Dateien</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::AboutDialog</name>
    <message>
        <source>About Kelbrin Pro...</source>
        <translation>Über Kelbrin Pro…</translation>
    </message>
    <message>
        <source>&lt;b&gt;Kelbrin Pro&lt;/b&gt; %1&lt;br&gt;A batch photo processor: collect photos, build a chain of filters, choose the output and process them all at once.&lt;br&gt;&lt;br&gt;&lt;small&gt;Qt %2, libvips %3&lt;/small&gt;</source>
        <translation>&lt;b&gt;Kelbrin Pro&lt;/b&gt; %1&lt;br&gt;Stapelverarbeitung für Fotos: Fotos sammeln, eine Filterkette zusammenstellen, die Ausgabe wählen und alle auf einmal verarbeiten.&lt;br&gt;&lt;br&gt;&lt;small&gt;Qt %2, libvips %3&lt;/small&gt;</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::Artwork</name>
    <message>
        <source>Batch photo processing:
filters, formats, names and sizes.</source>
        <translation>Fotos im Stapel bearbeiten:
Filter, Formate, Namen und Größen.</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::CounterWindow</name>
    <message>
        <source>Counter</source>
        <translation>Zähler</translation>
    </message>
    <message>
        <source>Counter Format: </source>
        <translation>Zählerformat: </translation>
    </message>
    <message>
        <source>1 digit (eg. 1, 15)</source>
        <translation>1 Stelle (z. B. 1, 15)</translation>
    </message>
    <message>
        <source>2 digits (eg. 01, 15)</source>
        <translation>2 Stellen (z. B. 01, 15)</translation>
    </message>
    <message>
        <source>3 digits (eg. 001, 015)</source>
        <translation>3 Stellen (z. B. 001, 015)</translation>
    </message>
    <message>
        <source>Specify</source>
        <translation>Stellenzahl:</translation>
    </message>
    <message>
        <source>Counter start value: </source>
        <translation>Startwert des Zählers: </translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::DateWindow</name>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Use original photo&apos;s date</source>
        <translation>Datum des Originalfotos verwenden</translation>
    </message>
    <message>
        <source>Use current date</source>
        <translation>Aktuelles Datum verwenden</translation>
    </message>
    <message>
        <source>dd-mm-yyyy</source>
        <extracomment>a date as day-month-year (the list&apos;s place is stored, not its text)</extracomment>
        <translation>TT-MM-JJJJ</translation>
    </message>
    <message>
        <source>mm-dd-yyyy</source>
        <extracomment>month-day-year</extracomment>
        <translation>MM-TT-JJJJ</translation>
    </message>
    <message>
        <source>dd.mm.yy</source>
        <extracomment>day.month.two-digit year</extracomment>
        <translation>TT.MM.JJ</translation>
    </message>
    <message>
        <source>mm.dd.yy</source>
        <extracomment>month.day.two-digit year</extracomment>
        <translation>MM.TT.JJ</translation>
    </message>
    <message>
        <source>yyyy-mm-dd</source>
        <extracomment>year-month-day</extracomment>
        <translation>JJJJ-MM-TT</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::FilterPage</name>
    <message>
        <source>Updating preview...</source>
        <translation>Vorschau wird aktualisiert…</translation>
    </message>
    <message>
        <source>Filter Chain</source>
        <translation>Filterkette</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add Filter</source>
        <translation>Filter hinzufügen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Edit Filter</source>
        <translation>Filter bearbeiten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove Filter</source>
        <translation>Filter entfernen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move Up (Alt+Up)</source>
        <translation>Nach oben verschieben (Alt+Pfeil nach oben)</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Move Down (Alt+Down)</source>
        <translation>Nach unten verschieben (Alt+Pfeil nach unten)</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Vorgaben</translation>
    </message>
    <message>
        <source>Add a saved chain; save this chain as a preset</source>
        <translation>Gespeicherte Kette hinzufügen; diese Kette als Vorgabe speichern</translation>
    </message>
    <message>
        <source>Chain</source>
        <translation>Kette</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Previous Photo</source>
        <translation>Vorheriges Foto</translation>
    </message>
    <message>
        <source>Next Photo</source>
        <translation>Nächstes Foto</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Zoom Full</source>
        <translation>Fenster füllen</translation>
    </message>
    <message>
        <source>Zoom Full (aspect ratio)</source>
        <translation>Einpassen (Seitenverhältnis beibehalten)</translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>%1 bearbeiten</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::FolderBox</name>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Use source photo&apos;s folder for output</source>
        <translation>Ordner des Quellfotos als Ausgabeordner verwenden</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen…</translation>
    </message>
    <message>
        <source>Browse Folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Keep the folder structure</source>
        <translation>Ordnerstruktur beibehalten</translation>
    </message>
    <message>
        <source>Each photo goes to its own folder&apos;s place under the output folder, below the deepest folder all photos of the list share (2023/Rome/IMG_0001.jpg)</source>
        <translation>Jedes Foto kommt an die Stelle seines Ordners unterhalb des Ausgabeordners, ab dem tiefsten Ordner, den alle Fotos der Liste gemeinsam haben (2023/Rom/IMG_0001.jpg)</translation>
    </message>
    <message>
        <source>Output Folder:</source>
        <translation>Ausgabeordner:</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Select output folder</source>
        <translation>Ausgabeordner auswählen</translation>
    </message>
    <message>
        <source>You do not have write permission to that folder, please select another
and try again.

Path: %1</source>
        <translation>Sie haben keine Schreibrechte für diesen Ordner. Bitte wählen Sie einen anderen
und versuchen Sie es erneut.

Pfad: %1</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::FormatBox</name>
    <message>
        <source>Save as single multi-page document (only valid for multi-page PDF, TIF, GIF source photos)</source>
        <translation>Als ein mehrseitiges Dokument speichern (nur bei mehrseitigen PDF-, TIF- und GIF-Quellfotos)</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Output Format:</source>
        <translation>Ausgabeformat:</translation>
    </message>
    <message>
        <source>At most</source>
        <translation>Höchstens</translation>
    </message>
    <message>
        <source>For each photo, the highest quality (up to the one set) whose file is at most this many KB (1 KB = 1000 bytes); a photo that is larger even at the lowest quality is saved at it and marked. 0: no limit.</source>
        <translation>Für jedes Foto die höchste Qualität (bis zur eingestellten), bei der die Datei höchstens so viele KB groß ist (1 KB = 1000 Byte); ein Foto, das selbst bei der niedrigsten Qualität größer ist, wird mit dieser gespeichert und markiert. 0: keine Grenze.</translation>
    </message>
    <message>
        <source>no limit</source>
        <translation>unbegrenzt</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>All photos in one document</source>
        <translation>Alle Fotos in einem Dokument</translation>
    </message>
    <message>
        <source>Every page of every photo of the list in one file, in list order, named after the first photo</source>
        <translation>Jede Seite jedes Fotos der Liste in einer Datei, in der Reihenfolge der Liste, benannt nach dem ersten Foto</translation>
    </message>
    <message>
        <source>Keep all</source>
        <translation>Alle beibehalten</translation>
    </message>
    <message>
        <source>Keep all but location</source>
        <translation>Alle außer Ort beibehalten</translation>
    </message>
    <message>
        <source>Keep camera, date and copyright only</source>
        <translation>Nur Kamera, Datum und Copyright</translation>
    </message>
    <message>
        <source>Remove all</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Location: the GPS position in EXIF and every place named in XMP and IPTC (city, country, sublocation). Camera, date and copyright: the camera, lens and exposure, when the photo was taken, its author and copyright; serial numbers, captions and keywords go. The colour profile stays with every choice.</source>
        <translation>Ort: die GPS-Position in EXIF und jeder in XMP und IPTC genannte Ort (Stadt, Land, Ortsteil). Kamera, Datum und Copyright: Kamera, Objektiv und Belichtung, der Aufnahmezeitpunkt, Urheber und Copyright; Seriennummern, Bildunterschriften und Stichwörter entfallen. Das Farbprofil bleibt bei jeder Wahl erhalten.</translation>
    </message>
    <message>
        <source>Keep the photo&apos;s profile</source>
        <translation>Profil des Fotos beibehalten</translation>
    </message>
    <message>
        <source>Convert to sRGB</source>
        <translation>In sRGB umwandeln</translation>
    </message>
    <message>
        <source>Convert to sRGB: wide-gamut photos (Display P3 from phones, Adobe RGB from cameras) show the same everywhere, also where profiles are ignored. Keep: the photo&apos;s own colours and profile, for archives and printing.</source>
        <translation>In sRGB umwandeln: Fotos mit großem Farbraum (Display P3 von Handys, Adobe RGB von Kameras) sehen überall gleich aus, auch dort, wo Profile nicht beachtet werden. Beibehalten: die eigenen Farben und das Profil des Fotos, für Archiv und Druck.</translation>
    </message>
    <message>
        <source>Metadata:</source>
        <translation>Metadaten:</translation>
    </message>
    <message>
        <source>Colour:</source>
        <translation>Farbe:</translation>
    </message>
    <message>
        <source>Grayscale - 8 bpp</source>
        <translation>Graustufen – 8 bpp</translation>
    </message>
    <message>
        <source>RGB - 24 bpp</source>
        <translation>RGB – 24 bpp</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>Color / Bit Depth:</source>
        <translation>Farbe / Farbtiefe:</translation>
    </message>
    <message>
        <source>Progressive, optimised</source>
        <translation>Progressiv, optimiert</translation>
    </message>
    <message>
        <source>Saved in passes, each sharper than the last, with tables fitted to the photo: usually smaller at the same quality, and shown whole at once while it loads</source>
        <translation>In Durchgängen gespeichert, jeder schärfer als der vorige, mit an das Foto angepassten Tabellen: meist kleiner bei gleicher Qualität und beim Laden sofort als Ganzes sichtbar</translation>
    </message>
    <message>
        <source>Compression Rate:</source>
        <translation>Kompressionsrate:</translation>
    </message>
    <message>
        <source>LZW - Best Quality / Large Size</source>
        <translation>LZW – beste Qualität / große Datei</translation>
    </message>
    <message>
        <source>RLE - Best Quality / Large Size</source>
        <translation>RLE – beste Qualität / große Datei</translation>
    </message>
    <message>
        <source>JPEG - Best Quality / Medium Size</source>
        <translation>JPEG – beste Qualität / mittlere Datei</translation>
    </message>
    <message>
        <source>Fax3 - Fax Quality / Small Size</source>
        <translation>Fax3 – Faxqualität / kleine Datei</translation>
    </message>
    <message>
        <source>Fax4 - Fax Quality / Small Size</source>
        <translation>Fax4 – Faxqualität / kleine Datei</translation>
    </message>
    <message>
        <source>None - Best Quality / Large Size</source>
        <translation>Keine – beste Qualität / große Datei</translation>
    </message>
    <message>
        <source>Mono 1 bpp</source>
        <translation>Schwarzweiß 1 bpp</translation>
    </message>
    <message>
        <source>Palette 8 bpp</source>
        <translation>Palette 8 bpp</translation>
    </message>
    <message>
        <source>RGB 24 bpp</source>
        <translation>RGB 24 bpp</translation>
    </message>
    <message>
        <source>RGBA 32 bpp</source>
        <translation>RGBA 32 bpp</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Kompression:</translation>
    </message>
    <message>
        <source>No Interlace</source>
        <translation>Ohne Interlacing</translation>
    </message>
    <message>
        <source>Interlace</source>
        <translation>Interlacing</translation>
    </message>
    <message>
        <source>Frame Interval (ms):</source>
        <translation>Bildabstand (ms):</translation>
    </message>
    <message>
        <source>Interlace Type:</source>
        <translation>Interlacing:</translation>
    </message>
    <message>
        <source>Piz Compression</source>
        <translation>Piz-Kompression</translation>
    </message>
    <message>
        <source>Float Compression</source>
        <translation>Float-Kompression</translation>
    </message>
    <message>
        <source>No Compression</source>
        <translation>Keine Kompression</translation>
    </message>
    <message>
        <source>Zip Compression</source>
        <translation>Zip-Kompression</translation>
    </message>
    <message>
        <source>Pxr24 Float Compression</source>
        <translation>Pxr24-Float-Kompression</translation>
    </message>
    <message>
        <source>B44 Float Compression</source>
        <translation>B44-Float-Kompression</translation>
    </message>
    <message>
        <source>LC Compression</source>
        <translation>LC-Kompression</translation>
    </message>
    <message>
        <source>ARGB - 32 bpp</source>
        <translation>ARGB – 32 bpp</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Verlustfrei</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::FormatCaptions</name>
    <message>
        <source>BMP - Microsoft Windows Bitmap</source>
        <translation>BMP – Microsoft-Windows-Bitmap</translation>
    </message>
    <message>
        <source>GIF - Graphics Interchange Format</source>
        <translation>GIF – Graphics Interchange Format</translation>
    </message>
    <message>
        <source>JP2 - JPEG-2000 Format</source>
        <translation>JP2 – JPEG-2000-Format</translation>
    </message>
    <message>
        <source>J2C - JPEG-2000 Codestream</source>
        <translation>J2C – JPEG-2000-Codestream</translation>
    </message>
    <message>
        <source>JPG - Joint Photographic Expert Group</source>
        <translation>JPG – Joint Photographic Experts Group</translation>
    </message>
    <message>
        <source>PDF - Portable Document Format</source>
        <translation>PDF – Portable Document Format</translation>
    </message>
    <message>
        <source>PNG - Portable Network Graphics Format</source>
        <translation>PNG – Portable Network Graphics</translation>
    </message>
    <message>
        <source>TGA - Truevision Targa Image</source>
        <translation>TGA – Truevision-Targa-Bild</translation>
    </message>
    <message>
        <source>TIF - Tagged Image Format</source>
        <translation>TIF – Tagged Image File Format</translation>
    </message>
    <message>
        <source>ICO - Windows Icon</source>
        <translation>ICO – Windows-Symbol</translation>
    </message>
    <message>
        <source>WBMP - Wireless Bitmap</source>
        <translation>WBMP – Wireless Bitmap</translation>
    </message>
    <message>
        <source>EXR - OpenEXR Format</source>
        <translation>EXR – OpenEXR-Format</translation>
    </message>
    <message>
        <source>PNM - Portable AnyMap</source>
        <translation>PNM – Portable Anymap</translation>
    </message>
    <message>
        <source>XPM - X Windows System Pixmap Format</source>
        <translation>XPM – X-Window-System-Pixmap</translation>
    </message>
    <message>
        <source>WEBP - WebP</source>
        <translation>WEBP – WebP</translation>
    </message>
    <message>
        <source>AVIF - AV1 Image File Format</source>
        <translation>AVIF – AV1 Image File Format</translation>
    </message>
    <message>
        <source>HEIC - High Efficiency Image File Format</source>
        <translation>HEIC – High Efficiency Image File Format</translation>
    </message>
    <message>
        <source>JXL - JPEG XL</source>
        <translation>JXL – JPEG XL</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::ImageViewer</name>
    <message>
        <source>The photo could not be rendered.</source>
        <translation>Das Foto konnte nicht dargestellt werden.</translation>
    </message>
    <message>
        <source>exact</source>
        <translation>exakt</translation>
    </message>
    <message>
        <source>Computed on the full-size photo, as the run does.</source>
        <translation>Am Foto in voller Größe berechnet, wie bei der Verarbeitung.</translation>
    </message>
    <message>
        <source>approximate</source>
        <translation>ungefähr</translation>
    </message>
    <message>
        <source>Computed on a smaller copy of the photo; the exact preview follows.</source>
        <translation>An einer verkleinerten Kopie des Fotos berechnet; die exakte Vorschau folgt.</translation>
    </message>
    <message>
        <source>The file is not a photo in a format that can be read.</source>
        <translation>Die Datei ist kein Foto in einem lesbaren Format.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Die Datei ist nicht vorhanden.</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::JobHistory</name>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>Filter Chain</source>
        <translation>Filterkette</translation>
    </message>
    <message>
        <source>Output Settings</source>
        <translation>Ausgabeeinstellungen</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::MainWindow</name>
    <message>
        <source>Step 1. Add Photo for batch processing</source>
        <translation>Schritt 1: Fotos zur Stapelverarbeitung hinzufügen</translation>
    </message>
    <message>
        <source>Step 2. Add Filters</source>
        <translation>Schritt 2: Filter hinzufügen</translation>
    </message>
    <message>
        <source>Step 3. Set Output Settings</source>
        <translation>Schritt 3: Ausgabe einstellen</translation>
    </message>
    <message>
        <source>Process Now</source>
        <translation>Jetzt verarbeiten</translation>
    </message>
    <message>
        <source>F1 Help</source>
        <translation>F1 Hilfe</translation>
    </message>
    <message>
        <source>&amp;New Project</source>
        <translation>&amp;Neues Projekt</translation>
    </message>
    <message>
        <source>&amp;Open Project...</source>
        <translation>Projekt ö&amp;ffnen…</translation>
    </message>
    <message>
        <source>&amp;Save Project</source>
        <translation>Projekt &amp;speichern</translation>
    </message>
    <message>
        <source>Save Project &amp;As...</source>
        <translation>Projekt speichern &amp;unter…</translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation>Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>Open Output &amp;Folder</source>
        <translation>&amp;Ausgabeordner öffnen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Step &amp;1. Add Photos</source>
        <translation>Schritt &amp;1: Fotos hinzufügen</translation>
    </message>
    <message>
        <source>Ctrl+1</source>
        <translation>Ctrl+1</translation>
    </message>
    <message>
        <source>Step &amp;2. Add Filters</source>
        <translation>Schritt &amp;2: Filter hinzufügen</translation>
    </message>
    <message>
        <source>Ctrl+2</source>
        <translation>Ctrl+2</translation>
    </message>
    <message>
        <source>Step &amp;3. Output Settings</source>
        <translation>Schritt &amp;3: Ausgabe einstellen</translation>
    </message>
    <message>
        <source>Ctrl+3</source>
        <translation>Ctrl+3</translation>
    </message>
    <message>
        <source>&amp;Process Photos</source>
        <translation>Fotos &amp;verarbeiten</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Process</source>
        <translation>Verarbeiten</translation>
    </message>
    <message>
        <source>Process Photos</source>
        <translation>Fotos verarbeiten</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About Kelbrin Pro...</source>
        <translation>&amp;Über Kelbrin Pro…</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>No recent projects</source>
        <translation>Keine zuletzt geöffneten Projekte</translation>
    </message>
    <message>
        <source>Clear the List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>&amp;Wizard</source>
        <translation>&amp;Assistent</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Output Folder</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>The help pages are not installed.</source>
        <translation>Die Hilfeseiten sind nicht installiert.</translation>
    </message>
    <message>
        <source>Please add photo for processing!</source>
        <translation>Bitte fügen Sie Fotos zur Verarbeitung hinzu.</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>The imaging engine could not start:
%1</source>
        <translation>Die Bildverarbeitung konnte nicht gestartet werden:
%1</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z</source>
        <translation>Ctrl+Shift+Z</translation>
    </message>
    <message>
        <source>Ctrl+Y</source>
        <translation>Ctrl+Y</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::NamePreviewDialog</name>
    <message>
        <source>Photo</source>
        <translation>Foto</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Output name</source>
        <translation>Ausgabename</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>same name as another photo</source>
        <translation>gleicher Name wie ein anderes Foto</translation>
    </message>
    <message>
        <source>would replace a photo of the list</source>
        <translation>würde ein Foto der Liste ersetzen</translation>
    </message>
    <message>
        <source>would replace an existing file</source>
        <translation>würde eine vorhandene Datei ersetzen</translation>
    </message>
    <message>
        <source>Output names</source>
        <translation>Ausgabenamen</translation>
    </message>
    <message numerus="yes">
        <source>Deciding the names of %n photo(s)...</source>
        <translation>
            <numerusform>Name für %n Foto wird ermittelt…</numerusform>
            <numerusform>Namen für %n Fotos werden ermittelt…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n output(s), none marked.</source>
        <translation>
            <numerusform>%n Ausgabe, keine markiert.</numerusform>
            <numerusform>%n Ausgaben, keine markiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n output(s), %1 marked.</source>
        <translation>
            <numerusform>%n Ausgabe, %1 markiert.</numerusform>
            <numerusform>%n Ausgaben, %1 markiert.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::OpenProgress</name>
    <message>
        <source>Opening project...</source>
        <translation>Projekt wird geöffnet…</translation>
    </message>
    <message>
        <source>Loading project, please wait...</source>
        <translation>Projekt wird geladen, bitte warten…</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::OutputPage</name>
    <message>
        <source>O&amp;utput:</source>
        <translation>Aus&amp;gabe:</translation>
    </message>
    <message>
        <source>The output the settings below belong to: each photo is opened and filtered once and saved for every output</source>
        <translation>Die Ausgabe, zu der die Einstellungen unten gehören: Jedes Foto wird einmal geöffnet und gefiltert und für jede Ausgabe gespeichert</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add an output with the settings of a new project</source>
        <translation>Ausgabe mit den Einstellungen eines neuen Projekts hinzufügen</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <source>Add a copy of this output</source>
        <translation>Kopie dieser Ausgabe hinzufügen</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>Umbenennen…</translation>
    </message>
    <message>
        <source>Name this output</source>
        <translation>Diese Ausgabe benennen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove this output</source>
        <translation>Diese Ausgabe entfernen</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Vorgaben</translation>
    </message>
    <message>
        <source>Use a saved output&apos;s settings here; save this output as a preset</source>
        <translation>Einstellungen einer gespeicherten Ausgabe hier verwenden; diese Ausgabe als Vorgabe speichern</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>%1 (copy)</source>
        <translation>%1 (Kopie)</translation>
    </message>
    <message>
        <source>Rename Output</source>
        <translation>Ausgabe umbenennen</translation>
    </message>
    <message>
        <source>Name of the output:</source>
        <translation>Name der Ausgabe:</translation>
    </message>
    <message>
        <source>Output %1</source>
        <translation>Ausgabe %1</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::OverwriteDialog</name>
    <message>
        <source>Overwrite existing file?</source>
        <translation>Vorhandene Datei überschreiben?</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Ja für &amp;alle</translation>
    </message>
    <message>
        <source>Yes to All</source>
        <translation>Ja für alle</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>Über&amp;springen</translation>
    </message>
    <message>
        <source>Skip File</source>
        <translation>Datei überspringen</translation>
    </message>
    <message>
        <source>Skip A&amp;ll</source>
        <translation>A&amp;lle überspringen</translation>
    </message>
    <message>
        <source>Skip All</source>
        <translation>Alle überspringen</translation>
    </message>
    <message>
        <source>A&amp;bort</source>
        <translation>Ab&amp;brechen</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::PhotoGridView</name>
    <message>
        <source>Drop photos here, or use &quot;Add Photo(s)&quot; below.</source>
        <translation>Fotos hierher ziehen oder unten „Fotos hinzufügen“ verwenden.</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::PhotoListModel</name>
    <message>
        <source>skip</source>
        <extracomment>the Status cell of a photo the run skipped</extracomment>
        <translation>übersprungen</translation>
    </message>
    <message>
        <source>fail</source>
        <extracomment>the Status cell of a photo the run could not save</extracomment>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::PhotoPage</name>
    <message>
        <source>Opening %1...</source>
        <translation>%1 wird geöffnet…</translation>
    </message>
    <message>
        <source>Add Photo(s)</source>
        <translation>Fotos hinzufügen…</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ordner hinzufügen…</translation>
    </message>
    <message>
        <source>Include Subfolders</source>
        <translation>Unterordner einbeziehen</translation>
    </message>
    <message>
        <source>Add Folder and dropped folders take the photos of every subfolder too</source>
        <translation>„Ordner hinzufügen“ und hierher gezogene Ordner übernehmen auch die Fotos aller Unterordner</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Process Photo(s)</source>
        <translation>Fotos verarbeiten</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Zoom Full</source>
        <translation>Fenster füllen</translation>
    </message>
    <message>
        <source>Zoom Full (aspect ratio)</source>
        <translation>Einpassen (Seitenverhältnis beibehalten)</translation>
    </message>
    <message>
        <source>Select Photo(s)</source>
        <translation>Fotos auswählen</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Total: %1</source>
        <translation>Gesamt: %1</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Dimensions:</source>
        <translation>Abmessungen:</translation>
    </message>
    <message>
        <source>Last Modified:</source>
        <translation>Geändert:</translation>
    </message>
    <message>
        <source>N/A</source>
        <extracomment>not available: the photo could not be read</extracomment>
        <translation>k. A.</translation>
    </message>
    <message>
        <source>Name: %1</source>
        <translation>Name: %1</translation>
    </message>
    <message>
        <source>Format: %1</source>
        <translation>Format: %1</translation>
    </message>
    <message>
        <source>Size: %1</source>
        <translation>Größe: %1</translation>
    </message>
    <message>
        <source>Dimensions: %1</source>
        <translation>Abmessungen: %1</translation>
    </message>
    <message>
        <source>Last Modified: %1</source>
        <translation>Geändert: %1</translation>
    </message>
    <message>
        <source>Size: %1 KB</source>
        <translation>Größe: %1 KB</translation>
    </message>
    <message>
        <source>Dimensions: %1 x %2</source>
        <translation>Abmessungen: %1 × %2</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::PresetMenu</name>
    <message>
        <source>Kelbrin presets (*.kbpreset)</source>
        <translation>Kelbrin-Vorgaben (*.kbpreset)</translation>
    </message>
    <message numerus="yes">
        <source>%n preset file(s) cannot be used</source>
        <translation>
            <numerusform>%n Vorgabedatei kann nicht verwendet werden</numerusform>
            <numerusform>%n Vorgabedateien können nicht verwendet werden</numerusform>
        </translation>
    </message>
    <message>
        <source>Save %1 as Preset...</source>
        <translation>%1 als Vorgabe speichern…</translation>
    </message>
    <message>
        <source>Import Preset...</source>
        <translation>Vorgabe importieren…</translation>
    </message>
    <message>
        <source>Export %1 as Preset File...</source>
        <translation>%1 als Vorgabedatei exportieren…</translation>
    </message>
    <message>
        <source>Save as Preset</source>
        <translation>Als Vorgabe speichern</translation>
    </message>
    <message>
        <source>Name of the preset:</source>
        <translation>Name der Vorgabe:</translation>
    </message>
    <message>
        <source>Import Preset</source>
        <translation>Vorgabe importieren</translation>
    </message>
    <message>
        <source>The preset %1 is not a preset of this kind (%2).</source>
        <translation>Die Vorgabe %1 ist keine Vorgabe dieser Art (%2).</translation>
    </message>
    <message>
        <source>Export Preset</source>
        <translation>Vorgabe exportieren</translation>
    </message>
    <message>
        <source>The preset could not be written to %1: %2</source>
        <translation>Die Vorgabe konnte nicht nach %1 geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::ProcessWindow</name>
    <message>
        <source>%1 up to date, </source>
        <translation>%1 aktuell, </translation>
    </message>
    <message>
        <source>%1 saved, %2%3 skipped, %4 failed.</source>
        <translation>%1 gespeichert, %2%3 übersprungen, %4 fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Aborted: %1</source>
        <translation>Abgebrochen: %1</translation>
    </message>
    <message>
        <source>Cancelled: %1</source>
        <translation>Abgebrochen: %1</translation>
    </message>
    <message>
        <source>Failed: no photo was saved.</source>
        <translation>Fehlgeschlagen: Es wurde kein Foto gespeichert.</translation>
    </message>
    <message>
        <source>Completed: %1</source>
        <translation>Fertig: %1</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>Reading image...</source>
        <translation>Bild wird gelesen…</translation>
    </message>
    <message>
        <source>Applying Filter - %1</source>
        <translation>Filter wird angewandt: %1</translation>
    </message>
    <message>
        <source>Saving image...</source>
        <translation>Bild wird gespeichert…</translation>
    </message>
    <message>
        <source>Image Processing Skipped...</source>
        <translation>Bildverarbeitung übersprungen…</translation>
    </message>
    <message>
        <source>Opening image failed...</source>
        <translation>Bild konnte nicht geöffnet werden…</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>Verarbeitung…</translation>
    </message>
    <message>
        <source>Processing Image: %1</source>
        <translation>Bild in Bearbeitung: %1</translation>
    </message>
    <message>
        <source>Total Filters: %1</source>
        <translation>Filter insgesamt: %1</translation>
    </message>
    <message>
        <source>Output Format: %1</source>
        <translation>Ausgabeformat: %1</translation>
    </message>
    <message>
        <source>Output Folder: %1</source>
        <translation>Ausgabeordner: %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Source photo&apos;s folder</source>
        <translation>Ordner des Quellfotos</translation>
    </message>
    <message>
        <source>Output Formats: %1 (%2 outputs)</source>
        <translation>Ausgabeformate: %1 (%2 Ausgaben)</translation>
    </message>
    <message>
        <source>Output Folders: %1</source>
        <translation>Ausgabeordner: %1</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Processing stopped.</source>
        <translation>Verarbeitung angehalten.</translation>
    </message>
    <message>
        <source>Processing finished.</source>
        <translation>Verarbeitung abgeschlossen.</translation>
    </message>
    <message>
        <source>Failed photos:</source>
        <translation>Fehlgeschlagene Fotos:</translation>
    </message>
    <message>
        <source>Processing stopped</source>
        <translation>Verarbeitung angehalten</translation>
    </message>
    <message>
        <source>Processing finished</source>
        <translation>Verarbeitung abgeschlossen</translation>
    </message>
    <message>
        <source>1 photo of the list would be replaced by an output. Replace it?</source>
        <translation>1 Foto der Liste würde durch eine Ausgabe ersetzt. Ersetzen?</translation>
    </message>
    <message numerus="yes">
        <source>%n photos of the list would be replaced by outputs. Replace them?</source>
        <translation>
            <numerusform>%n Foto der Liste würde durch eine Ausgabe ersetzt. Ersetzen?</numerusform>
            <numerusform>%n Fotos der Liste würden durch Ausgaben ersetzt. Ersetzen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Cancel processing</source>
        <translation>Verarbeitung abbrechen</translation>
    </message>
    <message>
        <source>Stop processing? The photos saved so far are kept.</source>
        <translation>Verarbeitung anhalten? Die bisher gespeicherten Fotos bleiben erhalten.</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::RenameBox</name>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Original Name</source>
        <translation>Originalname</translation>
    </message>
    <message>
        <source>Custom Name</source>
        <translation>Eigener Name</translation>
    </message>
    <message>
        <source>Insert a token</source>
        <translation>Platzhalter einfügen</translation>
    </message>
    <message>
        <source>Change cases to:</source>
        <translation>Schreibweise ändern:</translation>
    </message>
    <message>
        <source>lowercases</source>
        <translation>kleinbuchstaben</translation>
    </message>
    <message>
        <source>UPPERCASES</source>
        <translation>GROSSBUCHSTABEN</translation>
    </message>
    <message>
        <source>Original name: up to the last dot</source>
        <translation>Originalname bis zum letzten Punkt</translation>
    </message>
    <message>
        <source>IMG_0001.edit.jpg is named IMG_0001.edit; unticked, IMG_0001 (up to the first dot)</source>
        <translation>IMG_0001.edit.jpg heißt IMG_0001.edit; ohne Häkchen IMG_0001 (bis zum ersten Punkt)</translation>
    </message>
    <message>
        <source>Add a number</source>
        <translation>Nummer anhängen</translation>
    </message>
    <message>
        <source>Replace, as before</source>
        <translation>Ersetzen, wie bisher</translation>
    </message>
    <message>
        <source>Where photos of the list would get one output name: the later ones get _2, _3 ..., or each replaces the file of the one before</source>
        <translation>Wenn Fotos der Liste denselben Ausgabenamen bekämen: Die späteren erhalten _2, _3 …, oder jedes ersetzt die Datei des vorigen</translation>
    </message>
    <message>
        <source>Same names:</source>
        <translation>Gleiche Namen:</translation>
    </message>
    <message>
        <source>When photos get the same name</source>
        <translation>Wenn Fotos denselben Namen bekommen</translation>
    </message>
    <message>
        <source>Output name:</source>
        <translation>Ausgabename:</translation>
    </message>
    <message>
        <source>Preview names...</source>
        <translation>Namensvorschau…</translation>
    </message>
    <message>
        <source>The name every photo and page will get, with collisions marked</source>
        <translation>Der Name, den jedes Foto und jede Seite bekommt, mit markierten Kollisionen</translation>
    </message>
    <message>
        <source>Original Extension</source>
        <translation>Originalendung</translation>
    </message>
    <message>
        <source>Counter</source>
        <translation>Zähler</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Date Taken</source>
        <translation>Aufnahmedatum</translation>
    </message>
    <message>
        <source>Time Taken</source>
        <translation>Aufnahmezeit</translation>
    </message>
    <message>
        <source>Camera Model</source>
        <translation>Kameramodell</translation>
    </message>
    <message>
        <source>Folder Name</source>
        <translation>Ordnername</translation>
    </message>
    <message>
        <source>Output Width</source>
        <translation>Ausgabebreite</translation>
    </message>
    <message>
        <source>Output Height</source>
        <translation>Ausgabehöhe</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::ResizeBox</name>
    <message>
        <source>Resize</source>
        <translation>Größe ändern</translation>
    </message>
    <message>
        <source>Original Size</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Custom Size</source>
        <translation>Eigene Größe</translation>
    </message>
    <message>
        <source>Photo 4 x 6 inch (10 x 15 cm)</source>
        <translation>Foto 10 × 15 cm (4 × 6 Zoll)</translation>
    </message>
    <message>
        <source>Photo 5 x 7 inch (13 x 18 cm)</source>
        <translation>Foto 13 × 18 cm (5 × 7 Zoll)</translation>
    </message>
    <message>
        <source>Photo 6 x 8 inch (15 x 20 cm)</source>
        <translation>Foto 15 × 20 cm (6 × 8 Zoll)</translation>
    </message>
    <message>
        <source>Photo  8 x 10 inch (20 x 25 cm)</source>
        <translation>Foto 20 × 25 cm (8 × 10 Zoll)</translation>
    </message>
    <message>
        <source>100 x 75 (avatar)</source>
        <translation>100 × 75 (Avatar)</translation>
    </message>
    <message>
        <source>150 x 112 (thumbnail)</source>
        <translation>150 × 112 (Miniatur)</translation>
    </message>
    <message>
        <source>320 x 240 (for websites and email)</source>
        <translation>320 × 240 (für Websites und E-Mail)</translation>
    </message>
    <message>
        <source>640 x 480 (for message boards)</source>
        <translation>640 × 480 (für Foren)</translation>
    </message>
    <message>
        <source>800 x 600 (15-inch monitor)</source>
        <translation>800 × 600 (15-Zoll-Monitor)</translation>
    </message>
    <message>
        <source>1024 x 768 (17-inch monitor)</source>
        <translation>1024 × 768 (17-Zoll-Monitor)</translation>
    </message>
    <message>
        <source>1280 x 1024 (19-inch monitor)</source>
        <translation>1280 × 1024 (19-Zoll-Monitor)</translation>
    </message>
    <message>
        <source>1600 x 1200 (21-inch monitor)</source>
        <translation>1600 × 1200 (21-Zoll-Monitor)</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>Percents</source>
        <translation>Prozent</translation>
    </message>
    <message>
        <source>Maintain aspect ratio</source>
        <translation>Seitenverhältnis beibehalten</translation>
    </message>
    <message>
        <source>Width decides</source>
        <translation>Breite entscheidet</translation>
    </message>
    <message>
        <source>Fit inside width × height</source>
        <translation>In Breite × Höhe einpassen</translation>
    </message>
    <message>
        <source>Long edge</source>
        <translation>Lange Kante</translation>
    </message>
    <message>
        <source>Short edge</source>
        <translation>Kurze Kante</translation>
    </message>
    <message>
        <source>Fill width × height and crop the centre</source>
        <translation>Breite × Höhe füllen, Mitte zuschneiden</translation>
    </message>
    <message>
        <source>How the size boxes fit the photo: portrait and landscape photos alike with every mode but &quot;Width decides&quot;</source>
        <translation>Wie die Größenangaben auf das Foto angewandt werden: Hoch- und Querformat gleichermaßen, außer bei „Breite entscheidet“</translation>
    </message>
    <message>
        <source>Only shrink, never enlarge</source>
        <translation>Nur verkleinern, nie vergrößern</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>DPI:</source>
        <translation>DPI:</translation>
    </message>
    <message>
        <source>Fit:</source>
        <translation>Anpassung:</translation>
    </message>
    <message>
        <source>The size the photo shown in the preview is saved at</source>
        <translation>Die Größe, in der das Foto der Vorschau gespeichert wird</translation>
    </message>
    <message>
        <source>Long edge:</source>
        <translation>Lange Kante:</translation>
    </message>
    <message>
        <source>Short edge:</source>
        <translation>Kurze Kante:</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::RunOptionsBox</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Open output folder after processing</source>
        <translation>Ausgabeordner nach der Verarbeitung öffnen</translation>
    </message>
    <message>
        <source>Prompt to replace existing files</source>
        <translation>Vor dem Ersetzen vorhandener Dateien fragen</translation>
    </message>
    <message>
        <source>Set output photo&apos;s date and attributes same as source</source>
        <translation>Datum und Attribute des Quellfotos übernehmen</translation>
    </message>
    <message>
        <source>Play notify sound upon completion</source>
        <translation>Nach Abschluss einen Signalton abspielen</translation>
    </message>
    <message>
        <source>Skip photos whose output is up to date</source>
        <translation>Fotos mit aktueller Ausgabe überspringen</translation>
    </message>
    <message>
        <source>An output made by an earlier run with this option from the same photo, unchanged since, with the same filters and output settings, is not made again. What made each output is kept in a file &quot;.kelbrin-outputs&quot; in its folder.</source>
        <translation>Eine Ausgabe, die ein früherer Durchlauf mit dieser Option aus demselben, seither unveränderten Foto mit denselben Filtern und Ausgabeeinstellungen erstellt hat, wird nicht neu erstellt. Woraus jede Ausgabe entstand, steht in einer Datei „.kelbrin-outputs“ in ihrem Ordner.</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::TimeWindow</name>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Use original photo&apos;s time</source>
        <translation>Uhrzeit des Originalfotos verwenden</translation>
    </message>
    <message>
        <source>Use current time</source>
        <translation>Aktuelle Uhrzeit verwenden</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::TokenWindow</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::BlackAndWhitePanel</name>
    <message>
        <source>Mode:</source>
        <translation>Verfahren:</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Nächster Wert</translation>
    </message>
    <message>
        <source>Ordered Dither</source>
        <translation>Geordnetes Dithering</translation>
    </message>
    <message>
        <source>Burke</source>
        <translation>Burke</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::BorderPanel</name>
    <message>
        <source>Border Width:</source>
        <translation>Rahmenbreite:</translation>
    </message>
    <message>
        <source>Border Color:</source>
        <translation>Rahmenfarbe:</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::ColourButton</name>
    <message>
        <source>Select Color</source>
        <translation>Farbe auswählen</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::CommentPanel</name>
    <message>
        <source>Watermark Text:</source>
        <translation>Wasserzeichentext:</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::CropPanel</name>
    <message>
        <source>Original Image Size:</source>
        <translation>Originalgröße:</translation>
    </message>
    <message>
        <source>Left:</source>
        <translation>Links:</translation>
    </message>
    <message>
        <source>Top:</source>
        <translation>Oben:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>Applied to this photo: the whole photo (the rectangle reaches past it)</source>
        <translation>Auf dieses Foto angewandt: das ganze Foto (das Rechteck reicht darüber hinaus)</translation>
    </message>
    <message>
        <source>Applied to this photo: left %1, top %2, %3 x %4 (the rectangle is held inside the photo)</source>
        <translation>Auf dieses Foto angewandt: links %1, oben %2, %3 × %4 (das Rechteck wird im Foto gehalten)</translation>
    </message>
    <message>
        <source>Original Image Size: %1 x %2</source>
        <translation>Originalgröße: %1 × %2</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::DatePanel</name>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>dd/mm/yyyy</source>
        <extracomment>day/month/year</extracomment>
        <translation>TT/MM/JJJJ</translation>
    </message>
    <message>
        <source>mm/dd/yyyy</source>
        <extracomment>month/day/year</extracomment>
        <translation>MM/TT/JJJJ</translation>
    </message>
    <message>
        <source>dd.mm.yyyy</source>
        <extracomment>day.month.year</extracomment>
        <translation>TT.MM.JJJJ</translation>
    </message>
    <message>
        <source>mm.dd.yyyy</source>
        <extracomment>month.day.year</extracomment>
        <translation>MM.TT.JJJJ</translation>
    </message>
    <message>
        <source>Photo&apos;s Date &amp; Time</source>
        <translation>Aufnahmedatum und -zeit</translation>
    </message>
    <message>
        <source>Photo&apos;s Date</source>
        <translation>Aufnahmedatum</translation>
    </message>
    <message>
        <source>Current Date &amp; Time</source>
        <translation>Aktuelles Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>Current Date</source>
        <translation>Aktuelles Datum</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::FilterEditorWindow</name>
    <message>
        <source>Preview Filter</source>
        <translation>Filtervorschau</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Bearbeitet</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>%1 bearbeiten</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>The photo at its own size (the wheel zooms in and out)</source>
        <translation>Das Foto in Originalgröße (das Mausrad vergrößert und verkleinert)</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>The whole photo in the picture</source>
        <translation>Das ganze Foto im Bild</translation>
    </message>
    <message>
        <source>The photo after the filters above this one</source>
        <translation>Das Foto nach den Filtern über diesem</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::FlipPanel</name>
    <message>
        <source>Flip Vertically</source>
        <translation>Vertikal spiegeln</translation>
    </message>
    <message>
        <source>Flip Horizontally</source>
        <translation>Horizontal spiegeln</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::NoSettingsPanel</name>
    <message>
        <source>There are no settings for this filter</source>
        <translation>Dieser Filter hat keine Einstellungen</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::PhotoWidthShare</name>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Size the mark by the photo&apos;s width, so that it keeps its proportion on photos of any size</source>
        <translation>Größe an der Breite des Fotos ausrichten, damit das Zeichen auf Fotos jeder Größe im gleichen Verhältnis bleibt</translation>
    </message>
    <message>
        <source>% of the photo&apos;s width</source>
        <translation>% der Fotobreite</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::PositionGroup</name>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::RotatePanel</name>
    <message>
        <source>Rotate 90° CW</source>
        <translation>90° im Uhrzeigersinn</translation>
    </message>
    <message>
        <source>Rotate 90° CCW</source>
        <translation>90° gegen den Uhrzeigersinn</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::SliderPanel</name>
    <message>
        <source>Value:</source>
        <translation>Wert:</translation>
    </message>
    <message>
        <source>Angle:</source>
        <translation>Winkel:</translation>
    </message>
    <message>
        <source>Level:</source>
        <translation>Stärke:</translation>
    </message>
    <message>
        <source>Wave Width:</source>
        <translation>Wellenbreite:</translation>
    </message>
    <message>
        <source>Wave Height:</source>
        <translation>Wellenhöhe:</translation>
    </message>
    <message>
        <source>Hue:</source>
        <translation>Farbton:</translation>
    </message>
    <message>
        <source>Saturation:</source>
        <translation>Sättigung:</translation>
    </message>
    <message>
        <source>Luminosity:</source>
        <translation>Helligkeit:</translation>
    </message>
    <message>
        <source>Red:</source>
        <translation>Rot:</translation>
    </message>
    <message>
        <source>Green:</source>
        <translation>Grün:</translation>
    </message>
    <message>
        <source>Blue:</source>
        <translation>Blau:</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::TextStyle</name>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Anti-Alias</source>
        <translation>Kantenglättung</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Schrift:</translation>
    </message>
    <message>
        <source>Style:</source>
        <translation>Stil:</translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::editor::WatermarkImagePanel</name>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen…</translation>
    </message>
    <message>
        <source>Browse for watermark image</source>
        <translation>Wasserzeichenbild auswählen</translation>
    </message>
    <message>
        <source>Watermark Image:</source>
        <translation>Wasserzeichenbild:</translation>
    </message>
    <message>
        <source>Scale:</source>
        <translation>Skalierung:</translation>
    </message>
    <message>
        <source>Select Photo(s)</source>
        <translation>Bild auswählen</translation>
    </message>
</context>
</TS>
