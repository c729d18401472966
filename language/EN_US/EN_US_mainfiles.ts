<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>QWMainWindow</name>
    <message>
        <source>是否保存当前文件？</source>
        <translation>Save the current document?</translation>
    </message>
    <message>
        <source>保存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>文件打开错误!</source>
        <translation>The document could not be opened!</translation>
    </message>
    <message>
        <source>文件保存错误!</source>
        <translation>The document could not be saved!</translation>
    </message>
    <message>
        <source>文件已打开,但有部分内容未能恢复:</source>
        <translation>The document was opened, but part of it could not be restored:</translation>
    </message>
    <message>
        <source>收到文件,但是解压文件内容失败</source>
        <translation>A document arrived, but its content could not be unpacked</translation>
    </message>
    <message>
        <source>收到文件,是否要打开该文件？</source>
        <translation>A document arrived. Open it?</translation>
    </message>
</context>
</TS>
