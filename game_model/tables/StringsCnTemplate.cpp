/*
 * Fills the Chinese text table on the first call of Dic, keyed by text number, and keeps it for
 * every later lookup.
 */
#include "game_model/tables/StringsCnTemplate.h"

namespace game_model {

namespace {

// Rows may be added in any order, since lookups use a sorted index, but a repeated number makes
// Add throw on first use of the table.
StringsCnTemplate::Table Build() {
    StringsCnTemplate::Table table;
    const auto add = [&table](const char* key, const char* text) {
        table.Add({.key = key, .text = text});
    };
    // Numbers without a row here: 1001, 1032, 1044 and 1049 to 1054.
    add("Description", "Chinese");
    add("1002", "钻石不足");
    add("1003", "金币不足");
    add("1004", "当前时间:");
    add("1005", "最佳时间:");
    add("1006", "当前分数:");
    add("1007", "最佳分数:");
    add("1008", "建筑");
    add("1009", "免费钻石");
    add("1010", "等级.");
    add("1011", "成功保存到相册!!");
    add("1012", "点击箱子找出放在里面的球球");
    add("1013", "选择正确，获得大量钻石");
    add("1014", "选择错误，获得少量钻石");
    // The empty rows from here on still count as found: looking up 1015 gives a pointer to an
    // empty text, while 1032, which has no row, gives null. Deleting an empty row would turn its
    // lookup into a miss.
    add("1015", "");
    add("1016", "");
    add("1017", "");
    add("1018", "");
    add("1019", "");
    add("1020", "");
    add("1021", "");
    add("1022", "");
    add("1023", "");
    add("1024", "");
    add("1025", "");
    add("1026", "");
    add("1027", "");
    add("1028", "");
    add("1029", "");
    add("1030", "游戏");
    add("1031", "");
    add("1033", "商店");
    add("1034", "正在连接........");
    add("1035", "家长控制");
    add("1036", "成就");
    add("1037", "");
    add("1038", "");
    add("1039", "");
    add("1040", "");
    add("1041", "等级提升");
    add("1042", "你的分数:");
    add("1043", "最好分数:");
    add("1045", "来和小伙伴一起玩");
    add("1046", "恭喜获得了第一");
    add("1047", "获得第二");
    add("1048", "获得第三");
    add("1055", "请连接网络!!!");
    add("1056", "分享");
    add("1057", "E-Mail");
    add("1058", "保存");
    add("1059", "免费钻石");
    add("1060", "观看广告获得 100 个钻石");
    add("1061", "分享获得 100 钻石");
    add("1062", "分享成功恭喜获得 100 钻石");
    add("1063", "没有网络");
    add("1064", "免费");
    // 1065 and 1066 carry the same text under separate keys, so a change of wording has to be made
    // in both.
    add("1065", "移除横幅广告观看视频({0}/{1})次");
    add("1066", "移除横幅广告观看视频({0}/{1})次");
    return table;
}

}  // namespace

constinit StringsCnTemplate::Table StringsCnTemplate::msData;
constinit std::once_flag StringsCnTemplate::msIsInit;

const StringsCnTemplate::Table& StringsCnTemplate::Dic() {
    std::call_once(msIsInit, [] { msData = Build(); });
    return msData;
}

}  // namespace game_model
