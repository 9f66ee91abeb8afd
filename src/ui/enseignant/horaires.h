// "Mon emploi du temps": the teacher's own week at a single glance, one column per day, read
// from the server or from the read cache (never from the mirror). The workspace opens it when
// the instance does not serve the weekly slots; otherwise the agenda takes its place.
#pragma once

#include "api/enseignant.h"
#include "ui/kit/acces.h"
#include "ui/kit/ecran.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;

namespace horaires {

// Column headers by day number, Monday 0 to Sunday 6.
const QStringList& JOURS();
// Monday to Saturday are always shown.
inline constexpr int JOURS_OUVRES = 6;

class EcranHoraires : public ecran::EcranMetier {
    Q_OBJECT
    friend struct essai::Acces<EcranHoraires>;

public:
    static inline const QString TITRE = QStringLiteral("Mon emploi du temps");
    static inline const QString RIEN_EN_MEMOIRE =
        QStringLiteral("Pas de connexion, et l'emploi du temps n'a pas encore été lu une première fois.");
    static inline const QString SOUS_TITRE = QStringLiteral("La semaine entière. Le jour se lit sur l'accueil.");
    static inline const QString AUCUN_COURS = QStringLiteral("Aucun cours n'est inscrit à votre emploi du temps.");

    EcranHoraires(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache,
                  QWidget* parent = nullptr);

    QString rien_en_memoire() const override { return RIEN_EN_MEMOIRE; }

    QTableWidget* tableau;

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    // Fills the grid: the slots grouped by day in the order received, never sorted again.
    void _remplir(const QList<api::enseignant::Creneau>& creneaux);
    // One cell: the time range, the class, the subject, "salle " and the room, the empty ones left out.
    static QString _case(const api::enseignant::Creneau& creneau);
};

}  // namespace horaires
