#pragma once

#include <QString>

// Seconds as hours ":" minutes ":" seconds: hours with as many digits as needed, minutes and
// seconds with two ("3725" -> "1:02:05"). Negative counts are shown with a leading "-".
QString SegundosATexto(qint64 segundos);
