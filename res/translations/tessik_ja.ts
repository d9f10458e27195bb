<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The window's texts that were written in English (the end-of-run report
     and status) in Japanese, for a Japanese desktop. -->
<TS version="2.1" language="ja_JP" sourcelanguage="en_US">
<context>
    <name>tessik::CMirrorDlg</name>
    <message>
        <source>These folders could not be read; their contents were not mirrored:</source>
        <translation>次のフォルダーは読めませんでした。中身はミラーされていません:</translation>
    </message>
    <message>
        <source>These FIFOs, sockets and devices were passed over; they are not copied:</source>
        <translation>次の FIFO、ソケット、デバイスは飛ばしました。コピーされていません:</translation>
    </message>
    <message numerus="yes">
        <source>
… and %n more</source>
        <translation><numerusform>
…ほか %n 件</numerusform></translation>
    </message>
</context>
</TS>
