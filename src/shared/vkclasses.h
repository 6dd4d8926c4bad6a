#pragma once

#include <QString>

#include "shared/contract.h"

// How the client names the server's host.
enum ConType : int { ConIp = 0, ConDoName = 1 };

// Where the client program and its files are, and how it reaches the server.
struct TAppInfo_vk {
    QString Name;      // product title
    QString AppPath;   // program folder, with a trailing separator
    QString DataPath;  // AppPath + "data/"
    QString SetPath;   // AppPath + "set/"
    QString LogFile;   // SetPath + "Log.txt"
    QString IniFile;   // SetPath + "Set.Ini"
    QString Version;
    ConType LianJieLeiXin = ConIp;
    int SuJuFuWuDuanKou = kDefaultServerPort;
    QString HostName;
};

// The account set this run works on.
struct TZtInfo {
    QString Name;     // ztm
    QString Path;     // local folder, with a trailing separator
    QString DirName;  // ztdir
    QString IniFile;  // Path + "Set.Ini"
};

// The system settings of the account set.
struct TXtszInfo {
    int DanJiaXiaoSu = 2;   // price decimals
    int SuLiangXiaoSu = 2;  // quantity decimals
    int JinEXiaoSu = 2;     // amount decimals
    QString GonSiMin;
    QString GonSiDiZhi;
    QString LianXiRen;
    QString DianHua;
    QString CuanZen;
    QString YouBian;
    QString WangZan;
    QString YouJian;
    bool ZiDonJiSangPin = false;
    bool ZiDonJiKeHu = false;
    bool ZiDonJiYuanGon = false;
};
