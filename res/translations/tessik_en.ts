<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The window's Japanese texts (the dialog templates, the string table,
     the version block, the picker's prompts) in English, for every desktop
     whose language is not Japanese. -->
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>dialog</name>
    <message>
        <source>Tessikのﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About Tessik</translation>
    </message>
    <message>
        <source>GPL-3.0-or-later・無保証</source>
        <translation>GPL-3.0-or-later, no warranty</translation>
    </message>
    <message>
        <source>COPY</source>
        <translation>&amp;COPY</translation>
    </message>
    <message>
        <source>EXIT</source>
        <translation>E&amp;XIT</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>B&amp;rowse...</translation>
    </message>
    <message>
        <source>コピー元</source>
        <translation>&amp;Source folder</translation>
    </message>
    <message>
        <source>コピー先</source>
        <translation>&amp;Destination folder</translation>
    </message>
    <message>
        <source>全体の状態</source>
        <translation>Overall progress</translation>
    </message>
    <message>
        <source>コピー中のファイル</source>
        <translation>File being copied</translation>
    </message>
    <message>
        <source>コピー元に無いファイルを削除する</source>
        <translation>De&amp;lete files not in the source</translation>
    </message>
    <message>
        <source>セキュリティー情報もコピーする</source>
        <translation>Copy securit&amp;y information</translation>
    </message>
    <message>
        <source>チェックしたファイル数</source>
        <translation>Files checked</translation>
    </message>
    <message>
        <source>コピーするファイル数</source>
        <translation>Files to copy</translation>
    </message>
    <message>
        <source>コピー済みファイル数</source>
        <translation>Files copied</translation>
    </message>
    <message>
        <source>経過時間</source>
        <translation>Elapsed</translation>
    </message>
    <message>
        <source>残り時間</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>転送速度</source>
        <translation>Speed</translation>
    </message>
</context>
<context>
    <name>strings</name>
    <message>
        <source>Tessik のﾊﾞｰｼﾞｮﾝ情報(&amp;A)...</source>
        <translation>&amp;About Tessik...</translation>
    </message>
</context>
<context>
    <name>tessik::CAboutBox</name>
    <message>
        <source>Tessik ｱﾌﾟﾘｹｰｼｮﾝ</source>
        <translation>Tessik Application</translation>
    </message>
    <message>
        <source>Tessik MFC ｱﾌﾟﾘｹｰｼｮﾝ</source>
        <translation>Tessik MFC Application</translation>
    </message>
</context>
<context>
    <name>tessik::CMirrorDlg</name>
    <message>
        <source>コピー元フォルダーの選択</source>
        <translation>Choose the source folder</translation>
    </message>
    <message>
        <source>コピー先フォルダーの選択</source>
        <translation>Choose the destination folder</translation>
    </message>
    <message>
        <source>Src Folder Select</source>
        <translation>Choose the source folder</translation>
    </message>
    <message>
        <source>Dis Folder Select</source>
        <translation>Choose the destination folder</translation>
    </message>
    <message numerus="yes">
        <source>%n filter(s) in force for this pair</source>
        <translation><numerusform>%n filter in force for this pair</numerusform><numerusform>%n filters in force for this pair</numerusform></translation>
    </message>
</context>
</TS>
