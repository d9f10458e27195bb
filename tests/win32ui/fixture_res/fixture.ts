<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="ja_JP">
<context>
    <name>dialog</name>
    <message>
        <source>say &quot;hi&quot; \ there</source>
        <translation>sag &quot;hallo&quot;; dort &amp; hier</translation>
    </message>
    <message>
        <source>C:\Temp\</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>strings</name>
    <message>
        <source>100% &quot;done&quot;</source>
        <translation>100 % &quot;fertig&quot;</translation>
    </message>
</context>
</TS>
