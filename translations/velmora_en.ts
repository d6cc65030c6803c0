<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>FontDialogWindow</name>
    <message>
        <source>Regular</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>Bold Italic</source>
        <translation>Bold Italic</translation>
    </message>
    <message>
        <source>Western</source>
        <translation>Western</translation>
    </message>
    <message>
        <source>Cyrillic</source>
        <translation>Cyrillic</translation>
    </message>
    <message>
        <source>Central European</source>
        <translation>Central European</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>Greek</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Turkish</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>Hebrew</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>Arabic</translation>
    </message>
    <message>
        <source>Baltic</source>
        <translation>Baltic</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>Vietnamese</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>Thai</translation>
    </message>
    <message>
        <source>OEM/DOS</source>
        <translation>OEM/DOS</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>Hangul</source>
        <translation>Hangul</translation>
    </message>
    <message>
        <source>Chinese Simplified</source>
        <translation>Chinese Simplified</translation>
    </message>
    <message>
        <source>Chinese Traditional</source>
        <translation>Chinese Traditional</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>Stri&amp;keout</source>
        <translation>Stri&amp;keout</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>&amp;Underline</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Apply</translation>
    </message>
    <message>
        <source>&amp;Color:</source>
        <translation>&amp;Color:</translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation>&amp;Font:</translation>
    </message>
    <message>
        <source>Font st&amp;yle:</source>
        <translation>Font st&amp;yle:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>&amp;Size:</translation>
    </message>
    <message>
        <source>Sc&amp;ript:</source>
        <translation>Sc&amp;ript:</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Maroon</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Olive</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Navy</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Teal</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silver</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Lime</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Aqua</translation>
    </message>
    <message>
        <source>White</source>
        <translation>White</translation>
    </message>
</context>
<context>
    <name>MessageBoxPresenter</name>
    <message numerus="yes">
        <source>Repeated %n time(s) since this message appeared.</source>
        <translation>
            <numerusform>Repeated once since this message appeared.</numerusform>
            <numerusform>Repeated %n times since this message appeared.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Notices</name>
    <message>
        <source>Velmora does not know where to keep your settings and texts: neither HOME nor XDG_DATA_HOME is set.

Start Velmora from your desktop session, or set HOME to your home folder.</source>
        <translation>Velmora does not know where to keep your settings and texts: neither HOME nor XDG_DATA_HOME is set.

Start Velmora from your desktop session, or set HOME to your home folder.</translation>
    </message>
    <message>
        <source>Velmora cannot make its folder for your settings and texts: %1 is a link to %2, which does not exist.

Make the folder the link leads to, or remove the link, then start Velmora again.</source>
        <translation>Velmora cannot make its folder for your settings and texts: %1 is a link to %2, which does not exist.

Make the folder the link leads to, or remove the link, then start Velmora again.</translation>
    </message>
    <message>
        <source>Velmora cannot make its folder for your settings and texts: %1 is a file, not a folder.

Rename or remove that file, then start Velmora again.</source>
        <translation>Velmora cannot make its folder for your settings and texts: %1 is a file, not a folder.

Rename or remove that file, then start Velmora again.</translation>
    </message>
    <message>
        <source>Velmora cannot make its folder %1 for your settings and texts: you may not write in %2.

Make your home folder writable for you, or set XDG_DATA_HOME to a folder you may write in, then start Velmora again.</source>
        <translation>Velmora cannot make its folder %1 for your settings and texts: you may not write in %2.

Make your home folder writable for you, or set XDG_DATA_HOME to a folder you may write in, then start Velmora again.</translation>
    </message>
    <message>
        <source>Velmora could not copy the program or its sample texts into %1.

The disc may be full: free some room, then start Velmora again.</source>
        <translation>Velmora could not copy the program or its sample texts into %1.

The disc may be full: free some room, then start Velmora again.</translation>
    </message>
    <message>
        <source>Velmora cannot run from %1: the file system of your home does not let programs run, and there is no other folder of yours to run it from (XDG_RUNTIME_DIR is not set or not usable).

Start Velmora from a desktop session, which provides XDG_RUNTIME_DIR, or ask your administrator to let programs run from your home.</source>
        <translation>Velmora cannot run from %1: the file system of your home does not let programs run, and there is no other folder of yours to run it from (XDG_RUNTIME_DIR is not set or not usable).

Start Velmora from a desktop session, which provides XDG_RUNTIME_DIR, or ask your administrator to let programs run from your home.</translation>
    </message>
    <message>
        <source>This copy of Velmora in %1 belongs to an installed Velmora that is no longer there: its pictures, %2, are gone.

Install the velmora package again and start Velmora from the menu; or, to be rid of it, remove the folder (your settings are in Config.ini and your texts in To_read there).</source>
        <translation>This copy of Velmora in %1 belongs to an installed Velmora that is no longer there: its pictures, %2, are gone.

Install the velmora package again and start Velmora from the menu; or, to be rid of it, remove the folder (your settings are in Config.ini and your texts in To_read there).</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TForm</name>
    <message>
        <source>Close without saving</source>
        <translation>Close without saving</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>The reading folder &quot;%1&quot; holds no text to read</source>
        <translation>The reading folder &quot;%1&quot; holds no text to read</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Next line</source>
        <translation>Next line</translation>
    </message>
    <message>
        <source>Right, Down</source>
        <translation>Right, Down</translation>
    </message>
    <message>
        <source>Previous line</source>
        <translation>Previous line</translation>
    </message>
    <message>
        <source>Left, Up</source>
        <translation>Left, Up</translation>
    </message>
    <message>
        <source>First line</source>
        <translation>First line</translation>
    </message>
    <message>
        <source>Last line</source>
        <translation>Last line</translation>
    </message>
    <message>
        <source>Faster</source>
        <translation>Faster</translation>
    </message>
    <message>
        <source>Slower</source>
        <translation>Slower</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>Progress line</source>
        <translation>Progress line</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>%1 ms a line</source>
        <translation>%1 ms a line</translation>
    </message>
    <message>
        <source>line %1 of %2 · %3 · about %4 left</source>
        <translation>line %1 of %2 · %3 · about %4 left</translation>
    </message>
    <message>
        <source>Escape</source>
        <translation>Escape</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>Leave full screen</translation>
    </message>
    <message>
        <source>Double click</source>
        <translation>Double click</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source> · late frames: %1</source>
        <translation> · late frames: %1</translation>
    </message>
</context>
</TS>
