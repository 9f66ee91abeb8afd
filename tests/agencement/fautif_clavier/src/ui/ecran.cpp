// The screen of the fixture: its button checks the field.
#include "ecran.h"

ecran::Ecran::Ecran() {
    connect(bouton, &QPushButton::clicked, this, &Ecran::verifier);
    connect(bouton, &QPushButton::clicked, this, &Ecran::charger);
    connect(bouton, &QPushButton::pressed, this, &QWidget::close);
}
