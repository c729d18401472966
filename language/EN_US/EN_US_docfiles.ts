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
<context>
    <name>AtomicFile</name>
    <message>
        <source>%2 字节中只写入了 %1 字节</source>
        <translation>only %1 of %2 bytes written</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>无法写入 %1：不是普通文件</source>
        <translation>cannot write %1: not a regular file</translation>
    </message>
    <message>
        <source>无法写入 %1：无法在文件夹 %2 中创建文件：%3</source>
        <translation>cannot write %1: no file can be made in the folder %2: %3</translation>
    </message>
    <message>
        <source>无法创建 %1 所在的文件夹</source>
        <translation>cannot create the folder of %1</translation>
    </message>
    <message>
        <source>无法将 %1 写入磁盘：%2</source>
        <translation>cannot flush %1 to the disk: %2</translation>
    </message>
    <message>
        <source>无法将 %1 所在的文件夹写入磁盘：%2</source>
        <translation>cannot flush the folder of %1 to the disk: %2</translation>
    </message>
    <message>
        <source>无法生成文件内容</source>
        <translation>the content could not be made</translation>
    </message>
    <message>
        <source>无法跟随链接 %1：%2</source>
        <translation>cannot follow the link %1: %2</translation>
    </message>
    <message>
        <source>最后的数据未能写入磁盘</source>
        <translation>the last bytes did not reach the disk</translation>
    </message>
    <message>
        <source>没有文件名</source>
        <translation>no file name</translation>
    </message>
    <message>
        <source>设置未能写入磁盘</source>
        <translation>the settings did not reach the disk</translation>
    </message>
    <message>
        <source>访问被拒绝</source>
        <translation>access refused</translation>
    </message>
</context>
</TS>
