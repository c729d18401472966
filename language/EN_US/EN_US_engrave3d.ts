<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>MeshModel</name>
    <message>
        <source>无法读取模型文件 %1：%2</source>
        <translation>Cannot read the model file %1: %2</translation>
    </message>
    <message>
        <source>文件中没有三角面</source>
        <translation>the file holds no triangles</translation>
    </message>
</context>
<context>
    <name>MeshViewDialog</name>
    <message>
        <source>模型预览</source>
        <translation>Model view</translation>
    </message>
</context>
</TS>
