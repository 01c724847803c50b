<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ProjectCommands</name>
    <message numerus="yes">
        <source>%n photos of the project were not found:</source>
        <translation>
            <numerusform>%n photo of the project was not found:</numerusform>
            <numerusform>%n photos of the project were not found:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>... and %n more</source>
        <translation>
            <numerusform>... and %n more</numerusform>
            <numerusform>... and %n more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::NamePreviewDialog</name>
    <message numerus="yes">
        <source>Deciding the names of %n photo(s)...</source>
        <translation>
            <numerusform>Deciding the name of %n photo...</numerusform>
            <numerusform>Deciding the names of %n photos...</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n output(s), none marked.</source>
        <translation>
            <numerusform>%n output, none marked.</numerusform>
            <numerusform>%n outputs, none marked.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n output(s), %1 marked.</source>
        <translation>
            <numerusform>%n output, %1 marked.</numerusform>
            <numerusform>%n outputs, %1 marked.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::PresetMenu</name>
    <message numerus="yes">
        <source>%n preset file(s) cannot be used</source>
        <translation>
            <numerusform>%n preset file cannot be used</numerusform>
            <numerusform>%n preset files cannot be used</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>kelbrin::gui::ProcessWindow</name>
    <message numerus="yes">
        <source>%n photos of the list would be replaced by outputs. Replace them?</source>
        <translation>
            <numerusform>%n photo of the list would be replaced by an output. Replace it?</numerusform>
            <numerusform>%n photos of the list would be replaced by outputs. Replace them?</numerusform>
        </translation>
    </message>
</context>
</TS>
