<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Document</name>
    <message>
        <source>浮雕层数超出范围：深度 %1 mm / 层距 %2 mm，最多 %3 层</source>
        <translation>Too many relief layers: depth %1 mm / layer pitch %2 mm, at most %3 layers</translation>
    </message>
</context>
</TS>
