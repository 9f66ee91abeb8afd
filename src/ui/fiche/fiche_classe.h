// The class record: built by the workstation from its mirror alone, in the described record's
// form (its pupils, its teaching team, its week and its actions), and drawn by the described
// record window, with the class payments tab when the instance serves it and the person reads
// money.
#pragma once

#include "ui/fiche/fiche_decrite.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace capacites {
struct Capacites;
}
namespace paiements_classe {
class SituationDePaiement;
}

namespace fiche_classe {

// The week-day keys in week order; they order the slots and are never shown.
inline const std::array<QString, 7> JOURS = {
    QStringLiteral("lundi"),    QStringLiteral("mardi"),  QStringLiteral("mercredi"), QStringLiteral("jeudi"),
    QStringLiteral("vendredi"), QStringLiteral("samedi"), QStringLiteral("dimanche")};

// One place a class record leads to: its label, the resource, and "_filtre" (the resource's list
// restricted to the class) or the code of a workspace screen.
struct Destination {
    QString libelle;
    QString ressource;
    QString genre;
};
const std::vector<Destination>& OUVRIR_DEPUIS_UNE_CLASSE();

// The first five characters of a value's text: "08:00:00" reads "08:00"; null reads "".
QString _heure(const Json& valeur);
// The actions of the class record: print, modify, then one "Ouvrir" entry per destination.
Json gestes_de_classe(const QString& identifiant, const QString& nom);
// The class record of a class row, read from the mirror (nothing read without one, or without `id`).
Json fiche_de_classe(miroir::Miroir* miroir, const Json& ligne);

class FicheClasse : public fiche_decrite::FicheDecrite {
    Q_OBJECT
public:
    // The width of a class record shown alone while its payments tab is shown.
    static constexpr int LARGEUR_PAIEMENTS = 1180;

    FicheClasse(const Json& ligne, api::client::ClientApi* client, cache::Cache* cache, miroir::Miroir* miroir,
                std::optional<QSet<QString>> droits = std::nullopt, QWidget* parent = nullptr,
                const capacites::Capacites* capacites = nullptr);

    // Builds the record from the mirror and draws it; asks nothing of the server.
    void charger() override;
    // Whether the payments tab is offered: the instance serves it and the rights read money.
    bool voit_les_paiements() const;

    const Json ligne;
    const capacites::Capacites* capacites;
    paiements_classe::SituationDePaiement* paiements = nullptr;

private:
    void _dessiner() override;
    void _sur_onglet(int rang);
};

}  // namespace fiche_classe
