<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>MachineControls</name>
    <message>
        <source>激光频率 %1 kHz 超出范围（0 至 %2 kHz），激光未开启</source>
        <translation>Laser frequency %1 kHz is out of range (0 to %2 kHz); the laser was not switched on</translation>
    </message>
</context>
</TS>
