#include "game_record.h"

#include <string.h>

GameRecordState GameRecord;

void RecordMove(const MoveRecord* move, const char* shortText) {
    if (GameRecord.index < static_cast<int32_t>(GameRecord.plies.size())) {
        GameRecord.plies.resize(GameRecord.index);
    }
    GameRecord.plies.push_back(GamePly{*move, shortText});
    GameRecord.index = static_cast<int32_t>(GameRecord.plies.size());
}

void SetGameResult(const char* result) {
    strncpy(GameRecord.result, result, kGameResultSize - 1);
    GameRecord.result[kGameResultSize - 1] = '\0';
}
