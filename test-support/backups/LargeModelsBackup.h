#pragma once

#include <QByteArray>

// A models backup as large as a user's may be: `cameras` cameras of fifty
// makes, each a model of its own, in JSON as Export writes it (about 50
// bytes a camera: 200,000 of them in 10 MB). The other lists are empty.
inline QByteArray largeModelsBackup(int cameras)
{
    QByteArray json;
    json.reserve(qsizetype(cameras) * 56 + 100);
    json += "{\"cameraLenses\":[],\"cameras\":[";
    for (int index = 1; index <= cameras; ++index) {
        if (index > 1)
            json += ',';
        json += "{\"id\":" + QByteArray::number(index) + ",\"make\":\"Maker " + QByteArray::number(index % 50)
            + "\",\"model\":\"M" + QByteArray::number(index) + "\"}";
    }
    json += "],\"filmStocks\":[],\"lenses\":[]}";
    return json;
}
