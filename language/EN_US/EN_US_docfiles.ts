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
        <source>无法打开 %1：%2</source>
        <translation>cannot open %1: %2</translation>
    </message>
    <message>
        <source>%1 不是普通文件</source>
        <translation>%1 is not a regular file</translation>
    </message>
    <message>
        <source>%1 太大，不是文档</source>
        <translation>%1 is too large for a document</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 已损坏：%2</source>
        <translation>%1 is damaged: %2</translation>
    </message>
    <message>
        <source>%1（没有模型数据）</source>
        <translation>%1 (no model data)</translation>
    </message>
    <message>
        <source>无法创建其文件夹</source>
        <translation>cannot create its folder</translation>
    </message>
    <message>
        <source>%1: 3D 模型未能恢复：%2</source>
        <translation>%1: 3D models not restored: %2</translation>
    </message>
    <message>
        <source>内存不足，文件未保存：%1</source>
        <translation>not enough memory, the file was not saved: %1</translation>
    </message>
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
<context>
    <name>BwfReader</name>
    <message>
        <source>%1（在第 %2 字节处）</source>
        <translation>%1 (at byte %2)</translation>
    </message>
    <message>
        <source>文件在一个数值中间结束</source>
        <translation>the file ends inside a number</translation>
    </message>
    <message>
        <source>文件在一个标志中间结束</source>
        <translation>the file ends inside a flag</translation>
    </message>
    <message>
        <source>文本比文件还长</source>
        <translation>text longer than the file</translation>
    </message>
    <message>
        <source>无法读取的文本</source>
        <translation>unreadable text</translation>
    </message>
    <message>
        <source>数据块比文件还长</source>
        <translation>data block longer than the file</translation>
    </message>
    <message>
        <source>文件在一条路径中间结束</source>
        <translation>the file ends inside a path</translation>
    </message>
    <message>
        <source>路径长度为负</source>
        <translation>negative path length</translation>
    </message>
    <message>
        <source>路径比文件还长</source>
        <translation>path longer than the file</translation>
    </message>
    <message>
        <source>路径中有非有限数值的点</source>
        <translation>a path point that is not finite</translation>
    </message>
    <message>
        <source>无法读取的路径</source>
        <translation>unreadable path</translation>
    </message>
    <message>
        <source>路径元素 %1：曲线缺少其控制点</source>
        <translation>path element %1: a curve without its points</translation>
    </message>
    <message>
        <source>路径元素 %1：控制点没有所属的曲线</source>
        <translation>path element %1: curve points without their curve</translation>
    </message>
    <message>
        <source>路径元素 %1 的类型 %2 未知</source>
        <translation>path element %1 of unknown kind %2</translation>
    </message>
    <message>
        <source>路径起点索引 %1 超出其 %2 个元素</source>
        <translation>path start index %1 outside its %2 elements</translation>
    </message>
    <message>
        <source>路径填充规则 %1 既不是奇偶 (0) 也不是非零环绕 (1)</source>
        <translation>path fill rule %1, neither odd-even (0) nor winding (1)</translation>
    </message>
    <message>
        <source>路径数量超出文件</source>
        <translation>path count beyond the file</translation>
    </message>
    <message>
        <source>图片不是 PNG</source>
        <translation>the image is not a PNG</translation>
    </message>
    <message>
        <source>图片比文件还长</source>
        <translation>image longer than the file</translation>
    </message>
    <message>
        <source>图片缺少文件头</source>
        <translation>image without a header</translation>
    </message>
    <message>
        <source>拒绝 %1 x %2 像素的图片</source>
        <translation>image of %1 x %2 pixels refused</translation>
    </message>
    <message>
        <source>无法解码的图片</source>
        <translation>undecodable image</translation>
    </message>
    <message>
        <source>属性表格式错误</source>
        <translation>malformed property map</translation>
    </message>
    <message>
        <source>无法读取的属性表</source>
        <translation>unreadable property map</translation>
    </message>
    <message>
        <source>对象数量 %1 超出文件</source>
        <translation>object count %1 beyond the file</translation>
    </message>
    <message>
        <source>对象 %1 含有非有限数值</source>
        <translation>object %1 holds a number that is not finite</translation>
    </message>
    <message>
        <source>组数量 %1 超出文件</source>
        <translation>group count %1 beyond the file</translation>
    </message>
    <message>
        <source>成员数量 %1 超出文件</source>
        <translation>member count %1 beyond the file</translation>
    </message>
    <message>
        <source>规则数量 %1 超出文件</source>
        <translation>rule count %1 beyond the file</translation>
    </message>
    <message>
        <source>不是文档：其中没有内容，结尾之后还有 %1 字节</source>
        <translation>not a document: nothing in it, and %1 bytes after its end</translation>
    </message>
</context>
</TS>
