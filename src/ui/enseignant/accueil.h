// The home screen: which is my next lesson, and where, without a click. A teacher reads the
// day's lessons; a person who does not teach reads the school's figures counted in the local
// copy and two charts. Every block states what it requires and the screen never asks the
// server for what the server would refuse.
#pragma once

#include "api/enseignant.h"
#include "regles/emploi/jours_de_cours.h"
#include "stockage/miroir.h"
#include "ui/enseignant/accueil_releves.h"
#include "ui/kit/acces.h"
#include "ui/kit/cartes.h"
#include "ui/kit/ecran.h"
#include "ui/kit/graphiques.h"

#include <QHash>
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

class EcranAccueil : public ecran::EcranMetier {
    Q_OBJECT
    friend struct essai::Acces<EcranAccueil>;

public:
    static inline const QString TITRE = QStringLiteral("Bonjour");

    EcranAccueil(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache,
                 QWidget* parent = nullptr);
    // Stops the thread that counts for the screen (it ends its count in progress first).
    ~EcranAccueil() override;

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

    // After a synchronisation the home is built again only when what it counted changed: the
    // mirror counts again beside the window, and the screen is built again when the figures it
    // gets differ from those shown.
    bool relire_apres_synchro() const override;
    // Whether the mirror's figures of the last load are still being counted (beside the window).
    bool chiffres_en_attente() const { return attendu_.has_value(); }

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    void _peupler();
    void _remplir_journee();
    void _remplir_a_defaut();
    void _remplir_chiffres();
    std::optional<SeriesDirection> _series_du_serveur();
    // What the person's rights let the home count in the mirror, for the school and year viewed.
    DemandeDeReleves _demande_de_releves() const;
    // Hands `demande` to the counting thread (started at the first one); its number.
    quint64 _faire_compter(const DemandeDeReleves& demande);
    void _sur_releves(quint64 numero, const Releves& releves);
    void _sur_echec(quint64 numero, const QString& phrase);
    void _remplir_le_bord();
    // The figures' row and the charts, from the counts of the mirror.
    void _poser_les_releves(const Releves& releves);
    QPointer<Releveur> releveur_;
    quint64 numero_ = 0;
    std::optional<quint64> attendu_;           // the count the load waits for
    std::optional<quint64> verification_;      // the count after a synchronisation
    bool prepare_ = false;                     // the load's own part (day, server's series) is done
    std::optional<Releves> arrives_;           // counted before the load's own part was done
    std::optional<DemandeDeReleves> demande_;  // what the figures shown (or awaited) count
    std::optional<Releves> releves_;           // those of the figures shown
    std::vector<cartes::Indicateur> du_jour_;  // the cards before the counted ones
    std::optional<SeriesDirection> serveur_;   // the server's series, when it gives them
    // The years' days and the years of the weekly slots, read from the mirror once, until a
    // synchronisation changes it.
    struct JoursLus {
        jours_de_cours::Calendrier calendrier;
        QHash<QString, QString> annee_du_creneau;
    };
    mutable std::optional<JoursLus> jours_lus_;
    void _dessiner(const std::optional<graphiques::Serie>& encaissements,
                   const std::optional<graphiques::Serie>& absences);

    // The line of one lesson: time range, class, subject and "salle " with the room, joined by "  ·  ".
    static QString _ligne(const api::enseignant::Creneau& creneau);
    // Yes without known rights; otherwise yes when one of `codes` is among them.
    bool _peut(const QStringList& codes) const;
};

}  // namespace accueil
