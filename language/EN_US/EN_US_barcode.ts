<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CObjBarCode</name>
    <message>
        <source>Code 39 不含小写字母，已按大写编码：%1</source>
        <translation>Code 39 has no lower-case letters; encoded in upper case: %1</translation>
    </message>
</context>
</TS>
