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
<context>
    <name>JobRecordBound</name>
    <message>
        <source>%1 × %2 像素</source>
        <translation>%1 × %2 pixels</translation>
    </message>
    <message>
        <source>%1 个点</source>
        <translation>%1 points</translation>
    </message>
    <message>
        <source>%1 个路径点</source>
        <translation>%1 path points</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>条码</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>3D</source>
        <translation>3D</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>矢量</source>
        <translation>Vector</translation>
    </message>
    <message>
        <source>整个任务</source>
        <translation>the whole job</translation>
    </message>
    <message>
        <source>文档</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>对象“%1”约需 %2 条加工记录（%3），加上之前的 %4 条，超过连接可编号的 %5 条（%6 块，每块 %7 条），任务未发送</source>
        <translation>Object “%1” needs about %2 marking records (%3); with the %4 before it the job passes the %5 records the link can number (%6 blocks of %7); the job was not sent</translation>
    </message>
    <message>
        <source>内存不足，无法生成对象“%1”的加工数据，任务未发送</source>
        <translation>Not enough memory to build the marking data of object “%1”; the job was not sent</translation>
    </message>
    <message>
        <source>内存不足，无法生成加工数据，任务未发送</source>
        <translation>Not enough memory to build the marking data; the job was not sent</translation>
    </message>
</context>
</TS>
