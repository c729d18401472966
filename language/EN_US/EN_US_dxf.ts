<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>DxfHelper</name>
    <message>
        <source>无法打开文件</source>
        <translation>the file cannot be opened</translation>
    </message>
    <message>
        <source>DXF文件已损坏</source>
        <translation>the DXF file is damaged</translation>
    </message>
    <message>
        <source>图形过于复杂</source>
        <translation>the drawing expands to too much geometry</translation>
    </message>
    <message>
        <source>文件中没有可导入的图形</source>
        <translation>the file holds nothing that can be imported</translation>
    </message>
</context>
</TS>
