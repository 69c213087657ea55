#pragma once

#include <QIcon>

// The small pictures of the maintenance dialogs, drawn rather than loaded, so that the
// dialogs look the same with or without the program folder's icon files.
class MarkPictures
{
public:
    static QIcon granted();    // green tick
    static QIcon denied();     // red cross
    static QIcon person();     // an operator
};
