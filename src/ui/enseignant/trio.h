// The bar of the three choices that come before any mark: the class, the subject and the period.
// The subjects and the periods depend on the class and are read again at each change of class
// (server first, read cache second); the active period is chosen on arrival. It computes and
// writes nothing: `change` tells its owner that one of the three moved. Where its width cannot hold
// the three choosers whole on one row, the class goes on a row of its own above the two others.
#pragma once

#include "api/enseignant_notes.h"

#include <QComboBox>
#include <QList>
#include <QWidget>

#include <optional>
#include <tuple>

class QGridLayout;
class QLabel;

namespace selecteur {
class Selecteur;
}

namespace trio {

// " · en cours" after the name of an active period.
inline const QString EN_COURS = QStringLiteral(" · en cours");

class Trio : public QWidget {
    Q_OBJECT
public:
    explicit Trio(QWidget* parent = nullptr);

    // The client, the read cache (may be none) and the teacher's classes; fills from the class,
    // subject and period chosen before when the lists still hold them (else the first class, its
    // first subject and its active period), then `change` once. Without a class: empty lists and
    // `change`.
    void peupler(api::client::ClientApi* client, cache::Cache* cache, const QList<api::enseignant::Classe>& classes);

    std::optional<api::enseignant::Classe> classe() const;
    std::optional<api::enseignant::Matiere> matiere() const;
    std::optional<api::enseignant::Periode> periode() const;
    std::tuple<std::optional<api::enseignant::Classe>, std::optional<api::enseignant::Matiere>,
               std::optional<api::enseignant::Periode>>
    courant() const;

    api::client::ClientApi* client = nullptr;
    cache::Cache* cache = nullptr;
    QList<api::enseignant::Classe> classes;
    QList<api::enseignant::Matiere> matieres;
    QList<api::enseignant::Periode> periodes;
    selecteur::Selecteur* choix_classe;
    selecteur::Selecteur* choix_matiere;
    QComboBox* choix_periode;

Q_SIGNALS:
    void change();

protected:
    void resizeEvent(QResizeEvent* evenement) override;

private:
    // One row when the width holds every label and chooser at its wanted width, else two.
    void _disposer();
    QGridLayout* _grille;
    QLabel* _etiquettes[3];
    bool _sur_deux_rangees = false;
    bool _dispose_une_fois = false;
    void _sur_classe();
    void _sur_changement();
    bool en_cours_ = false;
    // The subject and the period chosen before the bar was filled again, taken back if the
    // class still offers them.
    QString matiere_gardee_;
    QString periode_gardee_;
};

}  // namespace trio
