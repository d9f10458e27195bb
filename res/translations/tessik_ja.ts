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
    <message>
        <source>These entries were passed over at a question; nothing was written to them:</source>
        <translation>次の項目は問い合わせで飛ばしました。書き込みはしていません:</translation>
    </message>
    <message>
        <source>These entries were passed over because the destination cannot hold them:</source>
        <translation>次の項目はコピー先に置けないため飛ばしました:</translation>
    </message>
    <message>
        <source>About the destination:</source>
        <translation>コピー先について:</translation>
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
        <source>Do the same for the rest of this run</source>
        <translation>この実行の残りも同じようにする</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>Finished, but some items were left out</source>
        <translation>完了（飛ばした項目があります）</translation>
    </message>
    <message>
        <source>Stopped by the user</source>
        <translation>ユーザーが中止しました</translation>
    </message>
    <message>
        <source>Ended by a failure</source>
        <translation>エラーで終了しました</translation>
    </message>
    <message>
        <source>%1 deleted</source>
        <translation>削除 %1</translation>
    </message>
    <message>
        <source>%1 moved to the backup folder</source>
        <translation>バックアップフォルダーへ移動 %1</translation>
    </message>
    <message>
        <source>%1 moved</source>
        <translation>移動 %1</translation>
    </message>
    <message>
        <source>%1 passed over</source>
        <translation>飛ばした項目 %1</translation>
    </message>
    <message>
        <source>, </source>
        <translation>、</translation>
    </message>
    <message>
        <source>%1 copied in %2</source>
        <translation>コピーした量 %1、経過時間 %2</translation>
    </message>
    <message>
        <source>“%1” is not a full path. Give the folder from “/” on, or from “~/” for your home folder.</source>
        <translation>「%1」は完全なパスではありません。「/」から、またはホームフォルダーなら「~/」から指定してください。</translation>
    </message>
    <message>
        <source>“%1” is not a folder of this computer. Only local folders and file:// addresses can be mirrored.</source>
        <translation>「%1」はこのコンピューターのフォルダーではありません。ミラーできるのはローカルのフォルダーと file:// アドレスだけです。</translation>
    </message>
    <message>
        <source>“%1” names a folder of another computer. Only folders of this computer can be mirrored.</source>
        <translation>「%1」は別のコンピューターのフォルダーです。ミラーできるのはこのコンピューターのフォルダーだけです。</translation>
    </message>
    <message>
        <source>“%1” is not a file:// address that can be read.</source>
        <translation>「%1」は読み取れる file:// アドレスではありません。</translation>
    </message>
    <message>
        <source>&amp;Preview...</source>
        <translation>プレビュー(&amp;P)...</translation>
    </message>
    <message>
        <source>&amp;Filters...</source>
        <translation>フィルター(&amp;F)...</translation>
    </message>
    <message>
        <source>&amp;Undo last run...</source>
        <translation>前回の実行を元に戻す(&amp;U)...</translation>
    </message>
    <message>
        <source>Undo the last run into %1?
Its %2 steps:</source>
        <translation>%1 への前回の実行を元に戻しますか?
手順 (%2 件):</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>…ほか %1 件</translation>
    </message>
    <message>
        <source>What stays as the run left it:</source>
        <translation>実行したときのまま残るもの:</translation>
    </message>
    <message>
        <source>The last run into %1 was undone.</source>
        <translation>%1 への前回の実行を元に戻しました。</translation>
    </message>
    <message>
        <source>The last run could not be undone:</source>
        <translation>前回の実行は元に戻せません:</translation>
    </message>
    <message>
        <source>The undo stopped part way; choose “Undo last run” again to go on:</source>
        <translation>元に戻す処理が途中で止まりました。続けるには、もう一度「前回の実行を元に戻す」を選んでください:</translation>
    </message>
    <message numerus="yes">
        <source>%n filter(s) in force for this pair</source>
        <translation><numerusform>このフォルダーの組にはフィルターが %n 件あります</numerusform></translation>
    </message>
    <message>
        <source>Name the source and the destination folder first: the filters belong to the pair.</source>
        <translation>先にコピー元とコピー先のフォルダーを指定してください。フィルターはフォルダーの組ごとに保存されます。</translation>
    </message>
    <message>
        <source>The source folder %1 is empty.</source>
        <translation>コピー元フォルダー %1 は空です。</translation>
    </message>
    <message>
        <source>The run would delete %1 of the %2 entries of the destination folder %3 (%4 files, %5 folders).</source>
        <translation>コピー先フォルダー %3 の %2 項目のうち %1 項目を削除します（ファイル %4、フォルダー %5）。</translation>
    </message>
    <message>
        <source>Delete them? Cancel ends the run with nothing written.</source>
        <translation>削除しますか？ キャンセルすると何も書き込まずに終わります。</translation>
    </message>
    <message>
        <source>The run would overwrite %1 of the %2 files of the destination folder %3.</source>
        <translation>コピー先フォルダー %3 の %2 ファイルのうち %1 ファイルを上書きします。</translation>
    </message>
    <message>
        <source>Every changed file differs from its copy by a whole number of hours: that is what a change of time zone or daylight-saving time looks like, not new content. --time-shift-ok takes such times as equal.</source>
        <translation>変更されたファイルはどれも、コピーとの時刻の差がちょうど整数時間です。内容の変更ではなく、タイムゾーンや夏時間の切り替えによるものと思われます。--time-shift-ok を指定すると、このような時刻を同じとみなします。</translation>
    </message>
    <message>
        <source>Most changed files have a new extension that their copies do not have: the source looks encrypted (as ransomware leaves it). Nothing has been written.</source>
        <translation>変更されたファイルの多くに、コピーにはない新しい拡張子が付いています。コピー元は暗号化されているようです（ランサムウェアの被害のように）。まだ何も書き込んでいません。</translation>
    </message>
    <message>
        <source>The changed files' content cannot be told from random data: the source looks encrypted (as ransomware leaves it). Nothing has been written.</source>
        <translation>変更されたファイルの内容はランダムなデータと区別できません。コピー元は暗号化されているようです（ランサムウェアの被害のように）。まだ何も書き込んでいません。</translation>
    </message>
    <message>
        <source>Overwrite them? Cancel ends the run with nothing written.</source>
        <translation>上書きしますか？ キャンセルすると何も書き込まずに終わります。</translation>
    </message>
</context>
<context>
    <name>tessik::CPreviewDlg</name>
    <message>
        <source>make folder</source>
        <translation>フォルダー作成</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>attributes</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>move to backup</source>
        <translation>バックアップへ移動</translation>
    </message>
    <message>
        <source>pass over</source>
        <translation>飛ばす</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>プレビュー</translation>
    </message>
    <message>
        <source>Destination: %1</source>
        <translation>コピー先: %1</translation>
    </message>
    <message>
        <source>Files to copy: %1 (%2 bytes)</source>
        <translation>コピーするファイル: %1（%2 バイト）</translation>
    </message>
    <message>
        <source>Folders to make: %1</source>
        <translation>作成するフォルダー: %1</translation>
    </message>
    <message>
        <source>Entries to delete: %1 (%2 files, %3 folders)</source>
        <translation>削除する項目: %1（ファイル %2、フォルダー %3）</translation>
    </message>
    <message>
        <source>Entries passed over: %1</source>
        <translation>飛ばす項目: %1</translation>
    </message>
    <message>
        <source>Entries to move to the backup folder: %1</source>
        <translation>バックアップフォルダーへ移動する項目: %1</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>パス</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message numerus="yes">
        <source>… and %n more not listed</source>
        <translation><numerusform>…ほか %n 件（一覧にありません）</numerusform></translation>
    </message>
    <message>
        <source>Start the run</source>
        <translation>この内容で実行</translation>
    </message>
</context>
<context>
    <name>tessik::CFilterEditorDlg</name>
    <message>
        <source>the filters</source>
        <translation>フィルター</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>フィルター</translation>
    </message>
    <message>
        <source>%1 → %2</source>
        <translation>%1 → %2</translation>
    </message>
    <message>
        <source>One pattern a line, as in a .gitignore file: *.tmp at any depth, /build at the top, cache/ folders only, ! takes back in, # begins a comment. What they name is not copied, and never deleted from the destination.</source>
        <translation>1 行に 1 つのパターンを .gitignore と同じ書き方で書きます。*.tmp はどの階層でも、/build は最上位だけ、cache/ はフォルダーだけに当てはまり、! で始めると除外を取り消し、# で始まる行はコメントです。当てはまる項目はコピーされず、コピー先から削除されることもありません。</translation>
    </message>
    <message>
        <source>&amp;Add the common entries</source>
        <translation>よく使う項目を追加(&amp;A)</translation>
    </message>
</context>
<context>
    <name>tessik::CMirrorDlg</name>
    <message>
        <source>&amp;Last runs...</source>
        <translation>最近の実行記録(&amp;L)...</translation>
    </message>
    <message>
        <source>Show report</source>
        <translation>記録を表示</translation>
    </message>
    <message>
        <source>No record of this run: %1</source>
        <translation>この実行の記録はありません: %1</translation>
    </message>
</context>
<context>
    <name>tessik::CReportViewer</name>
    <message>
        <source>Run record</source>
        <translation>実行記録</translation>
    </message>
    <message>
        <source>The record %1 cannot be read.</source>
        <translation>記録 %1 を読み取れません。</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>検索</translation>
    </message>
    <message>
        <source>Find &amp;next</source>
        <translation>次を検索(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>見つかりません</translation>
    </message>
</context>
<context>
    <name>tessik::CLastRunsDlg</name>
    <message>
        <source>Last runs</source>
        <translation>最近の実行記録</translation>
    </message>
    <message>
        <source>No run of these folders has been recorded.</source>
        <translation>このフォルダーの組の実行記録はありません。</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>開く(&amp;O)</translation>
    </message>
    <message>
        <source>not finished (running, or cut off)</source>
        <translation>未完了 (実行中、または中断)</translation>
    </message>
    <message>
        <source>finished</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>finished, some items left out</source>
        <translation>完了 (一部の項目を除く)</translation>
    </message>
    <message>
        <source>stopped by the user</source>
        <translation>ユーザーが停止</translation>
    </message>
    <message>
        <source>ended by a failure</source>
        <translation>失敗で終了</translation>
    </message>
</context>
<context>
    <name>tessik::CRunNotifier</name>
    <message>
        <source>Show report</source>
        <translation>記録を表示</translation>
    </message>
</context>
</TS>
