/*
 * Leads from a row of a table to the record of the pupil it names. brancher turns a row number
 * into a pupil through the caller's function and hands him to ouvrir, which replaces the record
 * already held and starts loading the new one. Both rely on ouvre_les_fiches, so the test made on
 * a row and the one made at opening agree.
 */
#include "ui/enseignant/fiche_lue.h"

#include "catalogue/ressources.h"
#include "socle/json.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/ecran.h"
#include "ui/kit/occupation.h"
#include "ui/kit/widgets.h"

#include <QPushButton>
#include <QTableView>

namespace fiche_lue {

namespace {

ressources::Droits droits_de(const QSet<QString>& droits) {
    return ressources::Droits(QStringList(droits.cbegin(), droits.cend()));
}

}  // namespace

bool ouvre_les_fiches(const std::optional<QSet<QString>>& droits) {
    const ressources::Ressource* r = ressources::PAR_NOM().value(QStringLiteral("eleves"), nullptr);
    if (!r) return false;
    // No set and an empty set differ: the first passes a default Droits, the second a Droits built
    // from an empty list.
    return r->fiche_lisible_par(droits ? droits_de(*droits) : ressources::Droits());
}

fiche::FicheEleve* ouvrir(ecran::EcranMetier& ecran, QPointer<fiche::FicheEleve>& ouverte, const Eleve& eleve) {
    if (eleve.identifiant.isEmpty() || !ouvre_les_fiches(ecran.droits)) return nullptr;
    if (ouverte) ouverte->reject();
    const Json ligne{{"id", eleve.identifiant.toStdString()},
                     {"nom_complet", eleve.nom_complet.toStdString()},
                     {"nom", eleve.nom.toStdString()},
                     {"prenom", eleve.prenom.toStdString()},
                     {"matricule", eleve.matricule.toStdString()}};
    auto* f = new fiche::FicheEleve(ligne, ecran.client, ecran.cache, ecran.miroir, ecran.droits, &ecran);
    // The pupil's card is a document of the pupils' list: rights that only open the record do not
    // print it.
    const ressources::Ressource* r = ressources::PAR_NOM().value(QStringLiteral("eleves"), nullptr);
    if (ecran.droits && r && !r->lisible_par(droits_de(*ecran.droits))) f->bouton_carte->hide();
    // Connected before the loading starts, so that a network state reported during it reaches the
    // screen.
    QObject::connect(f, &fiche::FicheEleve::reseau, &ecran, &ecran::EcranMetier::reseau);
    ouverte = f;
    f->open();
    occupation::occupe(&ecran, QStringLiteral("Ouverture de la fiche…"), true, [f] { f->charger(); });
    return f;
}

void brancher(QTableView* tableau, ecran::EcranMetier& ecran, QPointer<fiche::FicheEleve>& ouverte,
              EleveDuRang eleve_du_rang, std::function<void(fiche::FicheEleve*)> apres) {
    // The closures outlive this call and keep these two addresses: the caller's pointer must last
    // as long as the table's connections, so never a local variable.
    ecran::EcranMetier* hote = &ecran;
    QPointer<fiche::FicheEleve>* tenue = &ouverte;
    const auto suivre = [hote, tenue, eleve_du_rang, apres](int rang) {
        const std::optional<Eleve> eleve = eleve_du_rang(rang);
        if (!eleve) return;
        fiche::FicheEleve* f = ouvrir(*hote, *tenue, *eleve);
        if (f && apres) apres(f);
    };
    // Row and rights are read at each call, so a refilled table or changed rights need no new
    // wiring.
    const auto mene = [hote, eleve_du_rang](int rang) {
        const std::optional<Eleve> eleve = eleve_du_rang(rang);
        return eleve && !eleve->identifiant.isEmpty() && ouvre_les_fiches(hote->droits);
    };
    QObject::connect(tableau, &QAbstractItemView::doubleClicked, hote, [suivre, mene](const QModelIndex& index) {
        if (mene(index.row())) suivre(index.row());
    });
    widgets::tableau_de_lecture(tableau, suivre, mene);
}

}  // namespace fiche_lue
