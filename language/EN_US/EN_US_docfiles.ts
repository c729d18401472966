<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CObjImage</name>
    <message>
        <source>%1 不是数值，已改用 %2</source>
        <translation>%1 is not a number, %2 is used instead</translation>
    </message>
    <message>
        <source>%1 超出范围（%2 至 %3），已改用 %4</source>
        <translation>%1 is out of range (%2 to %3), %4 is used instead</translation>
    </message>
</context>
<context>
    <name>Document</name>
    <message>
        <source>图片 %1: %2 = %3</source>
        <translation>picture %1: %2 = %3</translation>
    </message>
</context>
<context>
    <name>EditObjectView</name>
    <message>
        <source>文件 %1 中的图片分辨率超出范围，已改用:</source>
        <translation>Picture resolutions in the file %1 are out of range and were replaced:</translation>
    </message>
</context>
</TS>
