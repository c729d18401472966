<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>RegularFile</name>
    <message>
        <source>无法打开文件：%1</source>
        <translation>the file cannot be opened: %1</translation>
    </message>
    <message>
        <source>不是普通文件（是文件夹）</source>
        <translation>not a regular file (a folder)</translation>
    </message>
    <message>
        <source>不是普通文件（是命名管道）</source>
        <translation>not a regular file (a named pipe)</translation>
    </message>
    <message>
        <source>不是普通文件（是设备）</source>
        <translation>not a regular file (a device)</translation>
    </message>
    <message>
        <source>不是普通文件（是套接字）</source>
        <translation>not a regular file (a socket)</translation>
    </message>
</context>
<context>
    <name>QWMainWindow</name>
    <message>
        <source>上次的文件未能打开:</source>
        <translation>The last file could not be opened:</translation>
    </message>
</context>
</TS>
