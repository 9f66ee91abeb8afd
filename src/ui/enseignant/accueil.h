// The home screen: which is my next lesson, and where, without a click. A teacher reads the
// day's lessons; a person who does not teach reads the school's figures counted in the local
// copy and two charts. Every block states what it requires and the screen never asks the
// server for what the server would refuse.
#pragma once

#include "api/enseignant.h"
#include "stockage/miroir.h"
#include "ui/kit/acces.h"
#include "ui/kit/ecran.h"
#include "ui/kit/graphiques.h"

#include <QPointer>
#include <QStringList>

#include <map>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace widgets {
class Carte;
class GrilleDeCartes;
}  // namespace widgets

namespace accueil {

// Day names by weekday number, Monday 0 to Sunday 6, lower case.
const QStringList& JOURS();

inline const QString JOURNEE_INDISPONIBLE = QStringLiteral("Emploi du temps indisponible pour l'instant.");

// The two series of the head of school's view, each none when the answer does not hold it.
struct SeriesDirection {
    std::optional<graphiques::Serie> encaissements;
    std::optional<graphiques::Serie> absences;
};

// What the home reads of the mirror for its figures and charts: counts, and sums per date (the
// absences of each day, the receipts of each payment date with the cancelled ones taken off).
struct Releves {
    long long eleves = 0;
    long long classes = 0;
    std::map<QString, miroir::Somme> absences;
    long long a_traiter = 0;
    std::map<QString, miroir::Somme> recus;
    bool operator==(const Releves& autre) const;
};

class EcranAccueil : public ecran::EcranMetier {
    Q_OBJECT
    friend struct essai::Acces<EcranAccueil>;

public:
    static inline const QString TITRE = QStringLiteral("Bonjour");

    EcranAccueil(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache,
                 QWidget* parent = nullptr);

    QVBoxLayout* disposition;
    widgets::Carte* carte_jour;
    QLabel* liste_jour;
    api::enseignant::Compte compte;
    // The figures pass onto balanced rows when the width runs short.
    widgets::GrilleDeCartes* chiffres;
    widgets::GrilleDeCartes* bord;
    QHBoxLayout* graphiques_;
    int cours_du_jour = 0;
    // The holiday that closes the school today (none when it is open), and, when only some
    // classes are closed, what the count leaves out.
    std::optional<Json> conge_du_jour;
    QString hors_conges;
    QPointer<widgets::Carte> carte_defaut;

    // After a synchronisation the home is built again only when what it counted changed.
    bool relire_apres_synchro() const override;

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    void _remplir_journee();
    void _remplir_a_defaut();
    void _remplir_chiffres();
    std::optional<SeriesDirection> _series_du_serveur();
    Releves _relever() const;
    std::optional<Releves> releves_;  // those of the figures shown
    void _remplir_le_bord();
    void _dessiner(const std::optional<graphiques::Serie>& encaissements,
                   const std::optional<graphiques::Serie>& absences);

    // The line of one lesson: time range, class, subject and "salle " with the room, joined by "  ·  ".
    static QString _ligne(const api::enseignant::Creneau& creneau);
    // Yes without known rights; otherwise yes when one of `codes` is among them.
    bool _peut(const QStringList& codes) const;
};

}  // namespace accueil
