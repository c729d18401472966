<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>EditObjectView</name>
    <message>
        <source>没有文件路径</source>
        <translation>No file path</translation>
    </message>
</context>
</TS>
