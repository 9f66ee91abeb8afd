// "Appel du jour": the roll call of one class on one day. Everybody is present at first; the late
// and the absent are marked, and closing sends the whole class at once, through the write road:
// without network it waits on the workstation under one identifier per class and day, and that
// waiting roll call is what the screen reads back until it leaves.
#pragma once

#include "api/enseignant.h"
#include "api/etablissement.h"
#include "ui/kit/acces.h"
#include "ui/kit/ecran.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTableWidget;

namespace fiche {
class FicheEleve;
}
namespace miroir {
class Miroir;
}
namespace selecteur {
class Selecteur;
}

namespace appel {

// The table's headers, and the columns of the status and of the justification.
const QStringList& COLONNES();
inline constexpr int COL_STATUT = 2;
inline constexpr int COL_NOTE = 3;

// "appel:" + class + ":" + day (yyyy-MM-dd): one waiting roll call per class and day.
QString identifiant_operation(const QString& classe, const QString& jour);
// « 28 présents · 1 retard · 1 absent »; the first piece is always there.
QString compter(const QList<api::enseignant::LigneAppel>& lignes);
// What the banner says of a close the server took: `creees` absence rows it created, `lignes` the
// roll call it recorded; the rows are told as late arrivals and absences when the roll call's late
// and absent make their count (« 1 retard et 1 absence enregistrés. »). A close that created none
// says the late and the absent it holds.
QString bilan_de_cloture(const QString& classe_nom, long long creees, const QList<api::enseignant::LigneAppel>& lignes);
// The same when the server told the late arrivals and the absences it created apart.
QString bilan_de_cloture(const QString& classe_nom, long long retards, long long absences,
                         const QList<api::enseignant::LigneAppel>& lignes);

class EcranAppel : public ecran::EcranMetier {
    Q_OBJECT
    friend struct essai::Acces<EcranAppel>;

public:
    static inline const QString TITRE = QStringLiteral("Appel du jour");
    static inline const QString RIEN_EN_MEMOIRE =
        QStringLiteral("Pas de connexion, et les classes n'ont pas encore été lues une première fois.");

    EcranAppel(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
               QWidget* parent = nullptr);

    QString rien_en_memoire() const override { return RIEN_EN_MEMOIRE; }
    // A synchronisation only marks the roll call stale: a reload would put the chooser back on the
    // first class and wipe the statuses marked and not yet closed.
    bool relire_apres_synchro() const override { return false; }
    // A roll call on show that waited in the queue and left it is read back from the server, once
    // the queue was replayed.
    void apres_le_rejeu() override;
    // A roll call read without network, with nothing marked since, is read again when the network
    // comes back (a class never read fills by itself).
    void apres_le_retour_du_reseau() override;
    // F5 with statuses marked and not closed asks first; the class and the day chosen stay.
    bool relire_la_page() override;
    // Statuses marked and not closed are typed work not sent.
    QString travail_non_envoye() const override;
    // Statuses marked and not closed are kept as the draft of that class and day, taken back on
    // screen the next time that roll call is read (after a restart, or a change of class or day).
    void garder_en_brouillon() override;

    std::optional<api::etablissement::ClasseBreve> classe() const;
    QString jour() const;
    void relire();

    QList<api::enseignant::LigneAppel> lignes() const;
    void tous_presents();
    void cloturer();

    QList<api::etablissement::ClasseBreve> classes_;
    std::optional<api::enseignant::Appel> appel;
    selecteur::Selecteur* choix_classe_;
    QDateEdit* choix_jour;
    QPushButton* bouton_tous;
    QPushButton* bouton_cloturer;
    QTableWidget* tableau;
    QLabel* compte;
    // The pupil's record last opened from the table (a double click, Return, the menu), while open.
    QPointer<fiche::FicheEleve> fiche;

protected:
    void peupler(const ecran::Demande& demande) override;
    void keyPressEvent(QKeyEvent* evenement) override;
    // The table and the status choosers: the status keys and Tab act on the pupil last clicked
    // or reached, wherever in his row.
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    // The status chooser of row `ligne`, if any.
    QComboBox* _choix_de(int ligne) const;
    void _sans_donnees(const api::etablissement::ClasseBreve& classe);
    // The class closed that day by a holiday: no pupil to mark, the reason said.
    void _ferme(const api::etablissement::ClasseBreve& classe, const Json& conge);
    // Statuses marked on screen that differ from the roll call as read or closed.
    bool _statuts_non_clotures() const;
    // The draft of that class and day, if one was kept: its statuses put back on screen (still
    // not closed), and the draft forgotten.
    void _reprendre_le_brouillon(const QString& classe, const QString& jour);
    bool _lu_sans_reseau = false;
    // The class and the day of the roll call on show, and its draft kept under them.
    QString classe_montree_;
    QString jour_montre_;
    // Kept on disk as each status is marked (each line with the status it was marked over), and
    // forgotten once nothing marked differs from the roll call as read.
    void _garder_le_brouillon_de_l_appel_montre();
    bool laisser_les_statuts_ = false;  // a reload confirmed without closing
    // Each pupil's status as the server recorded it when the roll call on show was read (for a
    // close still waiting, the one it was marked over): what a draft and a close name as the
    // state they replace, so that a status recorded elsewhere since is never written over.
    QHash<QString, QString> bases_;
    void _poser_les_bases(const QList<api::enseignant::LigneAppel>& lues);
    // Online, the pupils of each class of the list not kept today, read and kept for offline.
    void _garder_les_classes();

    QString _jour_lisible() const;
    std::optional<api::enseignant::Appel> _depuis_le_miroir(const api::etablissement::ClasseBreve& classe,
                                                            const QString& jour) const;
    std::optional<QList<api::enseignant::LigneAppel>> _lignes_en_attente(const QString& classe,
                                                                         const QString& jour) const;
    void _dessiner(bool en_ligne, bool en_attente);
    void _sur_statut();
    void _compter();
    bool _remplissage = false;
    bool _jour_choisi = false;
};

}  // namespace appel
