#include "controls/tu_inf_lable.h"

TuInfLable::TuInfLable(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}
