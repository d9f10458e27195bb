<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The window's texts that were written in English (the end-of-run report
     and line, the folder-field messages) in Japanese, for a Japanese desktop. -->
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
    <message>
        <source>%1 checked, %2 to copy, %3 copied</source>
        <translation>チェック %1、コピー対象 %2、コピー済み %3</translation>
    </message>
    <message>
        <source>Finished: %1</source>
        <translation>完了: %1</translation>
    </message>
    <message>
        <source>Finished, but some items were left out: %1</source>
        <translation>完了（飛ばした項目があります）: %1</translation>
    </message>
    <message>
        <source>Stopped by the user: %1</source>
        <translation>ユーザーが中止しました: %1</translation>
    </message>
    <message>
        <source>Ended by a failure: %1</source>
        <translation>エラーで終了しました: %1</translation>
    </message>
</context>
</TS>
