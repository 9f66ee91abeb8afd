// The catalogue's decisions on rows and on lists (validate, reject, cancel, generate the month...):
// what the decision asks first (a confirmation when it cannot be undone, one line of text or a
// small form), then one write per target through the write road, the rows the server answers
// with put into the mirror, and the outcome said in the banner. The server carries the rule; a
// decision queued for want of network only marks its row as waiting.
#include "ui/ressource/ressource.h"

#include "api/client.h"
#include "api/envoi.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/ressource/formulaire.h"

#include <QDate>
#include <QPointer>
#include <QUuid>

namespace ressource {

namespace {

// Decides what may enter the mirror: an answer that holds just counts has no usable id, so it
// yields no row, though _retour can still read its figures.
bool est_une_ligne(const Json& v) { return v.is_object() && donnee(valeurs::champ(v, "id")); }

// French plural: 0 and 1 both stay singular, so a count of 0 reads "0 ligne" and 2 reads "2
// lignes".
QString pluriel(long long n) { return n > 1 ? QStringLiteral("s") : QString(); }

}  // namespace

// Accepts three shapes of answer: the row itself, an array of rows, or an object holding either
// under cle. With cle "lignes", {"lignes": [{"id": "a"}, {"total": 2}]} gives one row, the second
// element having no id. When the answer is already an array, cle is ignored.
std::vector<Json> _lignes_rendues(const Json& charge_, const QString& cle) {
    const Json* charge = &charge_;
    // A missing key points at this null, which is neither object nor array, so the result is
    // empty. It is static because the pointer is still read after the block that sets it.
    static const Json nul;
    if (charge->is_object() && !cle.isEmpty()) {
        const auto it = charge->find(cle.toStdString());
        charge = it == charge->end() ? &nul : &*it;
    }
    std::vector<Json> lignes_;
    if (charge->is_object()) {
        if (est_une_ligne(*charge)) lignes_.push_back(*charge);
    } else if (charge->is_array()) {
        for (const Json& e : *charge)
            if (est_une_ligne(e)) lignes_.push_back(e);
    }
    return lignes_;
}

// Builds the tail of the banner from the fields named in action.retour, in the catalogue's order
// and not the server's. A number goes before its label and other values after it: 12 with the
// label "notes" gives " — 12 notes". Absent, null and empty-string fields are skipped, but a zero
// is still told.
QString _retour(const ressources::Action& action, const Json& charge) {
    if (action.retour.isEmpty() || !charge.is_object()) return QString();
    QStringList morceaux;
    for (const auto& [cle, libelle] : action.retour) {
        const auto it = charge.find(cle.toStdString());
        if (it == charge.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty()))
            continue;
        if (it->is_number())
            morceaux << valeurs::texte(*it) + QLatin1Char(' ') + libelle;
        else
            morceaux << libelle + QLatin1Char(' ') + _texte(*it);
    }
    if (morceaux.isEmpty()) return QString();
    return QStringLiteral(" — ") + morceaux.join(QStringLiteral(", "));
}

// The same catalogue role is handed to the toolbar button as its style, so changing it there also
// changes whether decider asks for a confirmation.
bool _est_un_danger(const ressources::Action& action) { return action.role == QLatin1String("danger"); }

// Gathers what the small form needs to know of its targets: the school whose rows it offers, and a
// subtitle. An action on the list has no rows to look at, so it gets the workspace's school and no
// names.
EcranRessource::Cibles EcranRessource::_cibles_du_geste(bool liste) const {
    Cibles cibles;
    cibles.ecole = client ? client->ecole : QString();
    if (liste || !miroir) return cibles;
    // courants holds a multiple selection; when it is empty the single row in courant stands in.
    const QStringList identifiants = courants.isEmpty() ? QStringList{courant} : courants;
    QSet<QString> ecoles;
    QString nom;
    for (const QString& identifiant : identifiants) {
        const std::optional<Json> ligne =
            identifiant.isEmpty() ? std::nullopt : miroir->lire(ressource.nom, identifiant);
        if (!ligne) continue;
        // A row without a school counts as the empty string, so mixing it with rows of one school
        // makes two entries and no school is deduced.
        ecoles.insert(valeurs::texte_ou_vide(*ligne, "ecole"));
        if (nom.isEmpty()) nom = _texte(valeurs::champ(*ligne, ressource.libelle_ligne.toStdString()));
    }
    // The rows' own school, when they share one and the workspace names none: the form offers
    // that school's rows, and says whose it is.
    if (cibles.ecole.isEmpty() && ecoles.size() == 1) cibles.ecole = *ecoles.cbegin();
    QStringList morceaux;
    // The count comes from the selected identifiers, including those the mirror could not read.
    // Three rows of one school give "3 lignes · " and the school's name; a single row gives its
    // own label instead of a count.
    if (identifiants.size() > 1)
        morceaux << QString::number(identifiants.size()) + QStringLiteral(" lignes");
    else if (!nom.isEmpty())
        morceaux << nom;
    if (ressource.par_ecole && !cibles.ecole.isEmpty())
        if (const std::optional<Json> fiche = miroir->lire(QStringLiteral("ecoles"), cibles.ecole))
            if (const QString e = valeurs::texte_de(*fiche, "nom"); !e.isEmpty()) morceaux << e;
    cibles.noms = morceaux.join(QStringLiteral(" · "));
    return cibles;
}

// Runs the questions in a fixed order: closed year, selection, confirmation, then input. It
// reaches _decider_avec by two roads, directly at the end or later through the form's signal. An
// action with champs takes the form road and returns, so its champ, if it has one, is not asked.
void EcranRessource::decider(const ressources::Action& action) {
    // A closed year says why before anything else, wherever the gesture was asked.
    if (const QString fige = figee_par_l_annee(); !fige.isEmpty()) {
        dire(fige, QStringLiteral("alerte"));
        return;
    }
    if (!file || !miroir) return;
    const bool liste = action.sur_la_liste();
    if (!liste && courant.isEmpty()) return;

    // What cannot be undone is asked first, with the number of rows it bears on.
    if (_est_un_danger(action)) {
        // Zero stands for the whole list and gives a question without a count; one row is named by
        // its label when it has one, and several are counted.
        const int n = liste ? 0 : static_cast<int>(courants.isEmpty() ? 1 : courants.size());
        QString question = action.libelle;
        if (n > 1) {
            question += QStringLiteral(" sur ") + QString::number(n) + QStringLiteral(" lignes ?");
        } else if (n == 1) {
            QString nom;
            if (const Json* l = ligne_courante())
                nom = _texte(valeurs::champ(*l, ressource.libelle_ligne.toStdString()));
            question += nom.isEmpty() ? QStringLiteral(" sur 1 ligne ?")
                                      : QStringLiteral(" sur « ") + nom + QStringLiteral(" » ?");
        } else {
            question += QStringLiteral(" ?");
        }
        if (!modale::confirmer(this, action.libelle, question, action.libelle, QStringLiteral("danger"))) return;
    }

    // The catalogue's fixed values go in first, so a typed value under the same key replaces them,
    // whether it comes from the form or from the single line of text.
    Json corps_ = Json::object();
    for (const auto& [cle, valeur] : action.corps) corps_[cle.toStdString()] = valeur;

    if (!action.champs.isEmpty()) {
        // A throwaway resource dresses the action's fields so that the ordinary resource form can
        // show them; its name is the action's url, not a resource of the catalogue.
        ressources::Ressource petite;
        petite.nom = action.url;
        petite.titre = action.libelle;
        petite.groupe = ressource.groupe;
        petite.champs = action.champs;
        if (formulaire_ouvert()) formulaire_ouvert()->reject();
        const Cibles cibles = _cibles_du_geste(liste);
        // A month asked is the month in view: the chosen row's, else the running month.
        Json defauts = Json::object();
        if (petite.champ(QStringLiteral("mois")) && petite.champ(QStringLiteral("annee"))) {
            const Json* choisie = ligne_courante();
            const long long mois = choisie ? valeurs::entier_ou(valeurs::champ(*choisie, "mois"), 0) : 0;
            const long long annee = choisie ? valeurs::entier_ou(valeurs::champ(*choisie, "annee"), 0) : 0;
            const QDate aujourdhui = jour_de_l_ecole::aujourdhui();
            // Month and year stand or fall together: a row with month 3 and year 0 gives today's
            // month and today's year, never March of the current year.
            defauts["mois"] = mois >= 1 && mois <= 12 && annee > 0 ? mois : aujourdhui.month();
            defauts["annee"] = mois >= 1 && mois <= 12 && annee > 0 ? annee : aujourdhui.year();
        }
        // A move to another school asks the school (its classes follow it) before the class.
        auto* f = new formulaire::FormulaireRessource(petite, miroir, action.demande_l_ecole ? QString() : cibles.ecole,
                                                      Json(), this, defauts);
        f->setObjectName(QStringLiteral("FormulaireAction"));
        if (!cibles.noms.isEmpty()) {
            f->sous_titre->setText(cibles.noms);
            f->sous_titre->show();
        }
        formulaire = f;
        // The form outlives this call, so the handler keeps the action's address and its own copy
        // of the body. The action must therefore stay in place in the catalogue's list while the
        // form is open; a temporary passed to decider would dangle.
        const ressources::Action* a = &action;
        QPointer<formulaire::FormulaireRessource> garde(f);
        connect(f, &formulaire::FormulaireRessource::enregistre, this, [this, a, corps_, garde](const Json& saisi) {
            Json tout = corps_;
            if (saisi.is_object())
                for (const auto& [cle, valeur] : saisi.items()) tout[cle] = valeur;
            _decider_avec(*a, tout, garde.data());
        });
        connect(f, &modale::Page::finished, this, &EcranRessource::_sur_fermeture);
        // Nothing has been sent when this returns: the write starts when the form emits
        // enregistre.
        f->open();
        return;
    }

    if (!action.champ.isEmpty()) {
        const QString question = action.champ_libelle.isEmpty() ? action.champ : action.champ_libelle;
        const std::optional<QString> texte_ = modale::saisir_texte(this, action.libelle, question);
        // Giving up the dialog sends nothing, whereas a confirmed empty text is sent as an empty
        // string.
        if (!texte_) return;
        corps_[action.champ.toStdString()] = texte_->trimmed().toStdString();
    }
    _decider_avec(action, corps_, nullptr);
}

// Sends one write per target and sums up the outcome once. petit is the form that asked, or null;
// a refusal is shown in it and leaves it open for correction, and without it the refusal goes to
// _sur_refus.
void EcranRessource::_decider_avec(const ressources::Action& action, const Json& corps_,
                                   formulaire::FormulaireRessource* petit) {
    if (!file || !miroir) return;
    const bool liste = action.sur_la_liste();
    // An action on the list has one target, the empty identifier, so the same loop runs exactly
    // once for it.
    const QStringList cibles = liste ? QStringList{QString()} : (courants.isEmpty() ? QStringList{courant} : courants);
    if (!liste && (cibles.isEmpty() || cibles.first().isEmpty())) return;
    const QString libelle = ressource.titre + QStringLiteral(" : ") + action.libelle.toLower();
    const QString methode = action.methode.isEmpty() ? QStringLiteral("POST") : action.methode;
    QPointer<formulaire::FormulaireRessource> form(petit);

    // Both nested lambdas capture locals by reference, so geste and occupe must run them before
    // this function returns.
    geste([&] {
        long long envoyes = 0, differes = 0;
        std::vector<Json> rendues;
        std::optional<Json> dernier;
        bool refuse = false;
        occupation::occupe(this, action.libelle + QStringLiteral("…"), [&] {
            for (const QString& identifiant : cibles) {
                api::envoi::Geste g;
                g.libelle = libelle;
                g.methode = methode;
                g.url = liste ? action.url
                              : QString(action.url).replace(QStringLiteral("{id}"), _segment(json::utf8(identifiant)));
                g.corps = corps_;
                // A row decision has a repeatable identifier made of method and url, so asking it
                // twice on one row gives the same one. A list action gets a fresh UUID, so two
                // requests stay distinct even at the same url.
                g.identifiant = liste ? g.url + QLatin1Char('#') + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                      : methode + QLatin1Char(':') + g.url;
                g.ressource = ressource.nom;
                g.objet = identifiant;
                // After a first deferral the remaining targets are posted with essayer false: of
                // five rows, if the second is deferred, the last three are not asked to try the
                // network.
                g.essayer = differes == 0;
                api::envoi::Resultat resultat;
                try {
                    resultat = api::envoi::poser(client, *file, g);
                } catch (const ErreurApi& erreur) {
                    // This return leaves the inner lambda alone; refuse carries the news outside,
                    // where it stops the form from closing and the success message from showing.
                    // Targets after the refused one are not posted.
                    refuse = true;
                    if (form)
                        form->refuser(PREFIXE_REPONSE + _raison(erreur),
                                      valeurs::champ(valeurs::objet_ou_vide(erreur.corps), "champs"));
                    else
                        _sur_refus(erreur, identifiant);
                    return;
                }
                if (resultat.envoye) {
                    const std::vector<Json> lues = resultat.charge
                                                       ? _lignes_rendues(*resultat.charge, action.cle_des_lignes)
                                                       : std::vector<Json>();
                    if (!lues.empty()) miroir->poser(ressource.nom, lues, false);
                    rendues.insert(rendues.end(), lues.begin(), lues.end());
                    dernier = resultat.charge;
                    ++envoyes;
                } else {
                    // A deferred list action has no single row to mark, so the waiting flag is set
                    // for row decisions.
                    if (!liste) miroir->modifier_localement(ressource.nom, identifiant, Json{{"_local", true}});
                    ++differes;
                }
            }
        });
        if (refuse) return;
        if (form) form->fermer();
        if (differes == 0)
            Q_EMIT reseau(true, QString());
        else
            Q_EMIT reseau(false, QStringLiteral("gardé sur ce poste"));
        recharger();
        // An action on the whole list computes on the server beyond the rows it answers with (the
        // cards of pupils gone from a class are deleted by a stop): the copy catches up.
        if (liste && envoyes > 0) Q_EMIT synchronisation_voulue();
        if (!liste && cibles.size() == 1) selectionner(cibles.first());
        const QString tail = dernier ? _retour(action, *dernier) : QString();
        // Deferral wins over success in the banner: with one row sent and two deferred, it speaks
        // of "2 gestes gardés".
        if (differes > 0) {
            const QString s = pluriel(differes);
            dire(QStringLiteral("Sans réseau : ") + QString::number(differes) + QStringLiteral(" geste") + s +
                     QStringLiteral(" gardé") + s + QStringLiteral(" sur ce poste, envoyé") + s +
                     QStringLiteral(" au retour de la connexion."),
                 QStringLiteral("alerte"));
        } else if (liste) {
            // Counts the rows the server returned, not the writes sent: a list action makes one
            // write but may bring back thirty rows.
            const long long n = static_cast<long long>(rendues.size());
            // What the server counted (results computed, marks poured) is told after the rows.
            dire(action.libelle + QStringLiteral(" : fait — ") + QString::number(n) + QStringLiteral(" ligne") +
                     pluriel(n) + tail + QLatin1Char('.'),
                 QStringLiteral("info"));
        } else if (envoyes > 1) {
            dire(action.libelle + QStringLiteral(" : fait sur ") + QString::number(envoyes) +
                     QStringLiteral(" lignes."),
                 QStringLiteral("info"));
        } else {
            dire(action.libelle + QStringLiteral(" : fait") + tail + QLatin1Char('.'), QStringLiteral("info"));
        }
    });
}

}  // namespace ressource
