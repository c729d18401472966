<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>RegularFile</name>
    <message>
        <source>文件不存在</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>无法打开文件</source>
        <translation>the file cannot be opened</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
</context>
<context>
    <name>CObjImage</name>
    <message>
        <source>不是能读取的图片格式</source>
        <translation>not a picture format this program reads</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>图片数据已损坏或不完整</source>
        <translation>the picture data is damaged or incomplete</translation>
    </message>
</context>
<context>
    <name>Document</name>
    <message>
        <source>%1: 图片文件无法读取，使用文档中保存的图片：%2</source>
        <translation>%1: picture files could not be read; the pictures saved in the document are used: %2</translation>
    </message>
    <message>
        <source>%1: 图片未能恢复：%2</source>
        <translation>%1: pictures not restored: %2</translation>
    </message>
</context>
<context>
    <name>QWMainWindow</name>
    <message>
        <source>上次的文件未打开,有部分内容未能恢复:</source>
        <translation>The last document was not opened: part of it could not be restored:</translation>
    </message>
</context>
</TS>
