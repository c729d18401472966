<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>sucaiWnd</name>
    <message>
        <source>基础</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>植物</source>
        <translation>Plants</translation>
    </message>
    <message>
        <source>动物</source>
        <translation>Animals</translation>
    </message>
    <message>
        <source>人物</source>
        <translation>People</translation>
    </message>
    <message>
        <source>图案</source>
        <translation>Patterns</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>QFormDoc</name>
    <message>
        <source>new document</source>
        <translation>new document</translation>
    </message>
</context>
<context>
    <name>TextDocActions</name>
    <message>
        <source>打开一个文件</source>
        <translation>Open a file</translation>
    </message>
    <message>
        <source>C程序文件(*.h *cpp);;文本文件(*.txt);;所有文件(*.*)</source>
        <translation>C source files (*.h *cpp);;Text files (*.txt);;All files (*.*)</translation>
    </message>
</context>
</TS>
