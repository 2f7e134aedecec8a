/*
 * Makes the status line label draw on a transparent background.
 */
#include "controls/tu_inf_lable.h"

namespace qor {

TuInfLable::TuInfLable(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

} // namespace qor
