<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CObjVector</name>
    <message>
        <source>不支持的文件类型</source>
        <translation>Unsupported file type</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>The file cannot be read</translation>
    </message>
    <message>
        <source>文件中没有可导入的图形</source>
        <translation>The file holds no drawing to import</translation>
    </message>
    <message>
        <source>无法解析DXF文件</source>
        <translation>The DXF file cannot be parsed</translation>
    </message>
    <message>
        <source>无法解析SVG文件</source>
        <translation>The SVG file cannot be parsed</translation>
    </message>
</context>
<context>
    <name>CObj3D</name>
    <message>
        <source>不支持的文件类型</source>
        <translation>Unsupported file type</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>The file cannot be read</translation>
    </message>
</context>
</TS>
