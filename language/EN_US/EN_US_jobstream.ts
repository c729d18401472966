<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>JobRunner</name>
    <message>
        <source>任务未能完整发送，已取消</source>
        <translation>The job could not be sent in full and was cancelled</translation>
    </message>
    <message>
        <source>任务过大：超过65535个数据块，任务已取消</source>
        <translation>The job is too large (more than 65535 blocks) and was cancelled</translation>
    </message>
    <message>
        <source>任务过大：超过65535个数据块，任务未发送</source>
        <translation>The job is too large (more than 65535 blocks) and was not sent</translation>
    </message>
    <message>
        <source>命令队列已满，任务已取消</source>
        <translation>The command queue is full; the job was cancelled</translation>
    </message>
    <message>
        <source>文档为空，无法预览</source>
        <translation>The document is empty; there is nothing to preview</translation>
    </message>
    <message>
        <source>无法生成标刻数据，任务未发送</source>
        <translation>The marking data could not be built; the job was not sent</translation>
    </message>
    <message>
        <source>预览未发送</source>
        <translation>The preview was not sent</translation>
    </message>
    <message>
        <source>无法生成预览数据，预览未发送</source>
        <translation>The preview data could not be built; the preview was not sent</translation>
    </message>
    <message>
        <source>标刻中连接断开，任务未完成</source>
        <translation>The connection was lost while marking; the job did not finish</translation>
    </message>
    <message>
        <source>设备已停止：完成 %1 条记录，共发送 %2 条</source>
        <translation>The machine stopped after %1 of the %2 records sent</translation>
    </message>
    <message>
        <source>编码器或电机参数无效，无法计算跟随比例，任务未发送</source>
        <translation>Encoder or motor settings are invalid, so the tracking scale cannot be computed; the job was not sent</translation>
    </message>
    <message>
        <source>深度雕刻的每层深度必须大于0，任务未发送</source>
        <translation>The deep-engraving step per layer must be greater than 0; the job was not sent</translation>
    </message>
</context>
</TS>
