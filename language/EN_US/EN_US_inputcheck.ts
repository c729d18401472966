<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>PenLimits</name>
    <message>
        <source>%1 = %2 不是有限数值</source>
        <translation>%1 = %2 is not a finite number</translation>
    </message>
    <message>
        <source>大于 %1 且不超过 %2</source>
        <translation>above %1 and at most %2</translation>
    </message>
    <message>
        <source>%1 至 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>%1 = %2 超出范围（%3）</source>
        <translation>%1 = %2 is out of range (%3)</translation>
    </message>
    <message>
        <source>1 至 100 %</source>
        <translation>1 to 100 %</translation>
    </message>
    <message>
        <source>%1，已改用默认值 %2</source>
        <translation>%1; the default %2 is used instead</translation>
    </message>
    <message>
        <source>参数文件 %1 中的数值超出范围，未使用:</source>
        <translation>Values out of range in the parameter file %1 were not used:</translation>
    </message>
    <message>
        <source>参数文件 %1 无法读取（%2）</source>
        <translation>The parameter file %1 cannot be read (%2)</translation>
    </message>
    <message>
        <source>参数文件 %1 未被读取（%2），使用默认参数。</source>
        <translation>The parameter file %1 was not read (%2); the default parameters are used.</translation>
    </message>
    <message>
        <source>文件为空</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>没有 [%1] 组的笔参数</source>
        <translation>it has no pen values in a [%1] group</translation>
    </message>
</context>
<context>
    <name>SettingsFileCheck</name>
    <message>
        <source>文件含有 NUL (0x00) 字节（不是 UTF-8 文本，例如 UTF-16）</source>
        <translation>the file contains NUL (0x00) bytes (it is not UTF-8 text; UTF-16, for example)</translation>
    </message>
    <message>
        <source>文件不是 UTF-8 文本</source>
        <translation>the file is not UTF-8 text</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>文件过大：%1 字节，最多 %2 字节</source>
        <translation>the file is too large: %1 bytes, at most %2 bytes</translation>
    </message>
    <message>
        <source>无法读取：%1</source>
        <translation>it cannot be read: %1</translation>
    </message>
    <message>
        <source>设置文件 %1 无法读取（%2），已原样保留为 %3，本次使用默认设置。</source>
        <translation>The settings file %1 cannot be read (%2). It was kept unchanged as %3; the default settings are used.</translation>
    </message>
    <message>
        <source>设置文件 %1 无法读取（%2），且无法改名保留；本次使用默认设置。</source>
        <translation>The settings file %1 cannot be read (%2) and could not be renamed to keep it; the default settings are used.</translation>
    </message>
    <message>
        <source>设置文件 %1 无法写入：本次运行中的设置更改在关闭程序后不会保留。</source>
        <translation>The settings file %1 cannot be written: changes to the settings last only until the program is closed.</translation>
    </message>
    <message>
        <source>设置文件中的以下数值不可用，本次运行改用默认值（文件未改动）:</source>
        <translation>These values in the settings file cannot be used; their defaults are used for this run (the file is unchanged):</translation>
    </message>
</context>
<context>
    <name>EditObjectView</name>
    <message>
        <source>标刻参数</source>
        <translation>Mark parameters</translation>
    </message>
    <message>
        <source>文件 %1 中的标刻参数超出范围，已改用默认值:</source>
        <translation>Mark parameters out of range in the file %1 were replaced by the defaults:</translation>
    </message>
</context>
<context>
    <name>PenValues</name>
    <message>
        <source>缺少 %1，无处可取</source>
        <translation>%1 is missing and has no value to take</translation>
    </message>
    <message>
        <source>%1 = %2 过小，发送时为 0</source>
        <translation>%1 = %2 is too small: it would be sent as 0</translation>
    </message>
    <message>
        <source>%1 = %2 过大，超出 %3 mm 视场的记录范围</source>
        <translation>%1 = %2 is too large: its record cannot carry it on a %3 mm field</translation>
    </message>
    <message>
        <source>笔 %1 的参数</source>
        <translation>Parameters of pen %1</translation>
    </message>
    <message>
        <source>对象 %1 的标刻参数</source>
        <translation>Mark parameters of object %1</translation>
    </message>
</context>
<context>
    <name>JobRunner</name>
    <message>
        <source>任务未发送</source>
        <translation>The job was not sent</translation>
    </message>
</context>
<context>
    <name>SettingsTable</name>
    <message>
        <source>%1 = %2 不是数值，已改用 %3</source>
        <translation>%1 = %2 is not a number; %3 is used instead</translation>
    </message>
    <message>
        <source>%1 = %2 超出范围（%3 至 %4），已改用 %5</source>
        <translation>%1 = %2 is out of range (%3 to %4); %5 is used instead</translation>
    </message>
</context>
</TS>
