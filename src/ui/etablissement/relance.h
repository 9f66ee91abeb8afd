// The page where the school office decides whom to remind of an overdue instalment and what to
// tell them: the chosen row's family, or every family the unpaid list shows (each once). It only
// collects the choice and hands it over through `envoyer`; the caller sends it.
#pragma once

#include "ui/kit/modale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ui::relance {

// The platform's standard reminder.
inline const QString MESSAGE =
    QStringLiteral("Votre échéance de scolarité est arrivée à terme. Merci de régulariser auprès de la comptabilité.");
inline const QString MESSAGE_REQUIS = QStringLiteral("Le message est requis.");

// (enrolment identifier, pupil's name).
using Famille = std::pair<QString, QString>;

class Relance : public modale::Page {
    Q_OBJECT
public:
    // `choisie`: the chosen row's pair, or nothing; `toutes`: the pairs of every shown row, in order.
    Relance(QList<Famille> choisie, QList<Famille> toutes, QWidget* parent = nullptr);

    // The enrolments the current option designates.
    QStringList inscriptions() const;
    // Checks the message, emits `envoyer`, closes the page.
    void valider();

    const QList<Famille> choisie;
    const QList<Famille> toutes;
    QRadioButton* option_choisie = nullptr;
    QRadioButton* option_toutes = nullptr;
    QPlainTextEdit* message = nullptr;
    QPushButton* bouton_annuler = nullptr;
    QPushButton* bouton_envoyer = nullptr;

Q_SIGNALS:
    void envoyer(const QStringList& inscriptions, const QString& message);

private:
    QStringList distinctes() const;
};

}  // namespace ui::relance
