// The payments tab of the class record: who has paid, and who has not, in one class, as the
// server computed it (month by month and over the year), read once when the tab is first shown,
// from the server or the copy the read cache kept.
#pragma once

#include "api/etablissement.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace api::client {
class ClientApi;
}
namespace cache {
class Cache;
}

namespace paiements_classe {

// One state: its code, its text, its tone.
struct Etat {
    QString code;
    QString texte;
    QString ton;
};
const std::vector<Etat>& ETATS_DU_MOIS();
const std::vector<Etat>& ETATS_DE_L_ANNEE();
// The rights, either of which shows the tab.
inline const std::array<QString, 2> DROITS = {QStringLiteral("compta_recouvrement"),
                                              QStringLiteral("compta_resultats")};

inline const QString JAMAIS_LUE =
    QStringLiteral("Sans réseau, et la situation de cette classe n'a jamais été lue sur ce poste.");
inline const QString DERNIERE_LECTURE = QStringLiteral("Sans réseau : dernière lecture, ");
inline const QString SANS_ELEVE = QStringLiteral("Aucun élève inscrit dans cette classe cette année.");

// The text and tone of a state code; an unknown code reads as itself ("—" when empty), "neutre".
std::pair<QString, QString> etat_lisible(const std::vector<Etat>& table, const QString& code);
// An amount grouped by three with plain spaces, then a space and the currency symbol.
QString francs(long long valeur);

class SituationDePaiement : public QWidget {
    Q_OBJECT
public:
    SituationDePaiement(api::client::ClientApi* client, cache::Cache* cache, const QString& classe,
                        QWidget* parent = nullptr);

    void montrer(int page);
    // Reads and draws, once in the life of the tab.
    void charger();
    void poser(const api::etablissement::SituationClasse& situation);

    api::client::ClientApi* client;
    cache::Cache* cache;
    const QString classe;
    std::optional<api::etablissement::SituationClasse> situation;
    bool charge = false;
    // How many reads were asked of the server (one at most).
    int lectures = 0;

    QHBoxLayout* bilan;
    QButtonGroup* groupe;
    QPushButton* bouton_mois;
    QPushButton* bouton_annee;
    QLabel* avis;
    QHBoxLayout* graphique;
    QStackedWidget* pile;
    QTableWidget* grille;
    QTableWidget* annuel;

protected:
    void showEvent(QShowEvent* evenement) override;

private:
    QPushButton* _bascule(const QString& texte, int page);
    void _dire(const QString& texte);
    void _poser_bilan(const api::etablissement::SituationClasse& s);
    void _poser_graphique(const api::etablissement::SituationClasse& s);
    void _poser_grille(const api::etablissement::SituationClasse& s);
    void _poser_annuel(const api::etablissement::SituationClasse& s);
    void _ajuster();
    void _charger_sous_la_pastille();
};

}  // namespace paiements_classe
