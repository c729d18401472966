<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>JobBuilder</name>
    <message>
        <source>浮雕层数超出范围：深度 %1 mm / 层距 %2 mm，最多 %3 层</source>
        <translation>Too many relief layers: depth %1 mm / layer pitch %2 mm, at most %3 layers</translation>
    </message>
    <message>
        <source>浮雕层距必须大于0（当前 %1 mm），任务未发送</source>
        <translation>The relief layer pitch must be greater than 0 (now %1 mm); the job was not sent</translation>
    </message>
    <message>
        <source>扩展轴每毫米脉冲数必须大于0，任务未发送</source>
        <translation>The extension axis needs more than 0 pulses per millimetre; the job was not sent</translation>
    </message>
    <message>
        <source>对象的坐标不是有限数值，无法定位，任务未发送</source>
        <translation>An object has a coordinate that is not a finite number and cannot be placed; the job was not sent</translation>
    </message>
</context>
</TS>
