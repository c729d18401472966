<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>SettingMain</name>
    <message>
        <source>通用设置</source>
        <translation>General</translation>
    </message>
    <message>
        <source>激光设置</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>激光测试</source>
        <translation>Laser test</translation>
    </message>
    <message>
        <source>振镜校准</source>
        <translation>Galvo</translation>
    </message>
    <message>
        <source>校准</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>焦深测量</source>
        <translation>Focus depth</translation>
    </message>
    <message>
        <source>标刻参数</source>
        <translation>Marking parameters</translation>
    </message>
    <message>
        <source>扩展轴参数</source>
        <translation>Extension axis</translation>
    </message>
    <message>
        <source>Z轴参数</source>
        <translation>Z axis</translation>
    </message>
    <message>
        <source>关于软件</source>
        <translation>About</translation>
    </message>
</context>
</TS>
