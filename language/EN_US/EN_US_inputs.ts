<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>HPGLScanner</name>
    <message>
        <source>文件过大（%1 MB），PLT文件最大 %2 MB</source>
        <translation>The file is too large (%1 MB); a PLT file may have at most %2 MB</translation>
    </message>
    <message>
        <source>PLT文件在第 %1 行中断：最后一条命令“%2”没有结束，未导入任何图形</source>
        <translation>The PLT file breaks off at line %1: its last command "%2" does not end, so nothing was imported</translation>
    </message>
</context>
<context>
    <name>CObjImage</name>
    <message>
        <source>图片过大（%1 x %2 像素），最大每边 %3 像素、共 %4 百万像素</source>
        <translation>The picture is too large (%1 x %2 pixels); at most %3 pixels a side and %4 million pixels in all</translation>
    </message>
    <message>
        <source>无法读取图片:%1</source>
        <translation>The picture cannot be read: %1</translation>
    </message>
</context>
<context>
    <name>MeshModel</name>
    <message>
        <source>模型超过 %1 个三角面</source>
        <translation>The model has more than %1 triangles</translation>
    </message>
</context>
<context>
    <name>QWMainWindow</name>
    <message>
        <source>收到文件,但是解压后超过 %1 MB,已拒绝</source>
        <translation>A document arrived, but unpacked it would be larger than %1 MB; it was refused</translation>
    </message>
    <message>
        <source>收到文件,但不是文档,已拒绝</source>
        <translation>A file arrived, but it is not a document; it was refused</translation>
    </message>
</context>
</TS>
