// The parents' list: the indexes of the school's pupils and of every parent account, the verdict
// of a line (children found, same parent earlier in the file, account already held, homonym), and
// the creation or update of the family account it writes.
#include "regles/importation/importation_parents.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_telephones.h"
#include "socle/litteral.h"

#include "socle/json.h"
#include "socle/valeurs.h"

#include <algorithm>

namespace importation {

namespace {

using litteral::u;

// A cell read as one text counts as a list of one; an absent value, an empty text or a value of
// another type gives no item.
QStringList liste_lue(const std::optional<tableur::ValeurLue>& valeur) {
    if (!valeur) return {};
    if (const auto* l = std::get_if<QStringList>(&*valeur)) return *l;
    if (const auto* t = std::get_if<QString>(&*valeur); t && !t->isEmpty()) return {*t};
    return {};
}

// Only the ASCII digits count, so spaces, dots, brackets and the leading "+" all disappear: "+228
// 66-23" gives "22866 23" without the space, five plus two digits.
QString chiffres(const QString& valeur) {
    QString sortie;
    for (const QChar c : valeur) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) sortie += c;
    }
    return sortie;
}

// The two names are joined by one space before the key is made, so that the result can be compared
// with the key `juger` makes from a whole name typed in one cell.
QString cle_de_nom(const QString& a, const QString& b) {
    return tableur::cle(tableur::Valeur(a + QLatin1Char(' ') + b));
}

// The identifiers an account's `eleves` holds, as texts, in their order.
QStringList enfants_du_compte(const Json& compte) {
    QStringList sortie;
    const Json& eleves = valeurs::champ(compte, "eleves");
    if (!eleves.is_array()) return sortie;
    for (const Json& e : eleves) {
        // An entry that yields no identifier is dropped, so the list never holds an empty text
        // that a later `contains` could match.
        const QString id = _cle_id(e);
        if (!id.isEmpty()) sortie << id;
    }
    return sortie;
}

Json en_json(const QStringList& textes) {
    Json sortie = Json::array();
    for (const QString& t : textes) sortie.push_back(json::depuis(t));
    return sortie;
}

}  // namespace

// ---- Telephone numbers ----

QString _numero(const QString& valeur) {
    const QString d = chiffres(valeur);
    // The last eight digits, or all of them when there are fewer: "+228 66 23 45 67" and "66 23 45
    // 67" both give "66234567". This key only gathers candidates; `meme_numero` decides whether
    // two numbers are one.
    return d.size() >= 8 ? d.right(8) : d;
}

// Only a text or an integer can carry a number; null, a decimal or any other type gives an empty
// key.
QString _numero(const Json& valeur) {
    if (valeur.is_string()) return _numero(json::chaine(valeur));
    if (valeur.is_number_integer()) return _numero(_cle_id(valeur));
    return {};
}

// A number the library cannot read falls back on its bare digits, with no country code added.
QString numero_entier(const QString& valeur, const QString& pays) {
    const QString international = tableur::cle_de_numero(valeur, pays);
    return international.isEmpty() ? chiffres(valeur) : international;
}

// One unreadable number is enough for doubt: without two international forms, a shared ending
// neither proves nor rules out one number.
bool numero_douteux(const QString& a, const QString& b, const QString& pays) {
    return tableur::cle_de_numero(a, pays).isEmpty() || tableur::cle_de_numero(b, pays).isEmpty();
}

// Decides in stages: the international forms when both can be read, then a refusal when only one
// can be read and the other is written internationally, and last a comparison of digits that
// tolerates a country code.
bool meme_numero(const QString& a, const QString& b, const QString& pays) {
    // Two numbers the library reads are one when they are one number in international form.
    const QString ia = tableur::cle_de_numero(a, pays), ib = tableur::cle_de_numero(b, pays);
    if (!ia.isEmpty() && !ib.isEmpty()) return ia == ib;
    // A number written with its country's code that the library does not read is not one it reads
    // (that one's international form is read): « +228 66 23 45 67 » is not Chad's « 66 23 45 67 ».
    const auto international = [](const QString& t) {
        const QString n = t.trimmed();
        // "(+" is tested besides "+" and "00" because the code is sometimes typed in brackets; the
        // text is trimmed first so that a leading space does not hide it.
        return n.startsWith(QLatin1Char('+')) || n.startsWith(QLatin1String("(+")) || n.startsWith(QLatin1String("00"));
    };
    if ((!ia.isEmpty() && international(b)) || (!ib.isEmpty() && international(a))) return false;
    QString da = chiffres(a), db = chiffres(b);
    // "00" opens an international number, as "+" does.
    for (QString* d : {&da, &db}) {
        if (d->startsWith(QLatin1String("00"))) d->remove(0, 2);
    }
    // Without this test two cells holding no digit would compare equal on the next line.
    if (da.isEmpty() || db.isEmpty()) return false;
    if (da == db) return true;
    // The longer is the shorter with a country code (one to three digits) in front, the
    // shorter's trunk 0 kept or dropped.
    const QString& long_ = da.size() < db.size() ? db : da;
    // With equal lengths `long_` is the first number and `court` the second.
    const QString& court = da.size() < db.size() ? da : db;
    QStringList formes{court};
    // Digits 33612345678 and 0612345678: the whole shorter number is not an ending of the longer,
    // but without its 0 it is, with two digits left in front, so they match.
    if (court.startsWith(QLatin1Char('0')) && court.size() > 1) formes << court.mid(1);
    for (const QString& f : formes) {
        const qsizetype devant = long_.size() - f.size();
        // Four or more extra digits are too many for a country code, and zero means nothing stands
        // in front.
        if (devant >= 1 && devant <= 3 && long_.endsWith(f)) return true;
    }
    return false;
}

// Marks the line as probable, which is what lets `action_du_doublon` accept CREER for it. No
// action is proposed here, and an empty proposal counts there as IGNORER.
void _doublon_au_telephone_proche(LigneLue& ligne, const Json& proche) {
    ligne.statut = DOUBLON;
    ligne.cible = proche;
    ligne.probable = true;
    ligne.doublon = u("Doublon probable : le téléphone de ") + valeurs::texte_de(proche, "nom_complet") + u(" (") +
                    valeurs::texte_de(proche, "telephone") + u(") finit par les mêmes 8 chiffres.");
}

// ---- The engine ----

const Descripteur& MoteurParents::DESCRIPTEUR() {
    static const Descripteur D =
        descripteur_de<MoteurParents>(tableur::PARENTS(), u("parents"), {u("familles"), u("scolarite")});
    return D;
}

MoteurParents::MoteurParents(Connu& connu_, const QString& annee_, const Droits& droits, const Json& options_)
    : Moteur(DESCRIPTEUR(), connu_, annee_, droits, options_) {}

// Must run before the first `juger`, which reads these indexes without filling them. Everything is
// emptied first, so that a second reading with the same engine does not meet the pupils, accounts
// or lines of the previous one.
void MoteurParents::preparer() {
    eleves_par_matricule_.clear();
    eleves_par_nom_.clear();
    for (const Json& e : connu.lister(u("eleves"))) {
        // Stored in capitals because `juger` looks the cell up in capitals; both sides have to
        // change together.
        const QString matricule = valeurs::texte_de(e, "matricule").toUpper();
        if (!matricule.isEmpty()) eleves_par_matricule_[matricule] = e;
        const QString prenom = valeurs::texte_de(e, "prenom"), nom = valeurs::texte_de(e, "nom");
        // Filed under both orders, since a cell may hold "first name last name" or the reverse. A
        // pupil whose two keys are equal is then listed twice, which `juger` absorbs by comparing
        // identifiers.
        eleves_par_nom_[cle_de_nom(prenom, nom)].push_back(e);
        eleves_par_nom_[cle_de_nom(nom, prenom)].push_back(e);
    }
    par_telephone_.clear();
    par_email_.clear();
    par_nom_.clear();
    const QString pays = connu.pays_de_l_ecole(annee);
    for (const Json& p : connu.lister(u("parents"), false)) {
        const QString telephone = _numero(valeurs::texte_de(p, "telephone"));
        const QString email = valeurs::texte_de(p, "email").toLower();
        // Several accounts may share an ending of eight digits, so each key holds a list, in the
        // mirror's order.
        if (!telephone.isEmpty()) par_telephone_[telephone].push_back(p);
        // When two accounts share an e-mail, the later one replaces the earlier in the index.
        if (!email.isEmpty()) par_email_[email] = p;
        par_nom_[tableur::cle(tableur::Valeur(valeurs::texte_de(p, "nom_complet")))].push_back(p);
    }
    vus_telephone_.clear();
    vus_email_.clear();
    // `ecritures` fills this as the run advances, and joined lines extend the lists it holds:
    // calling `preparer` in the middle of a run would lose the children already gathered.
    comptes_.clear();
}

// Tests in a fixed order: required cells, children, validity of the number, earlier lines, then
// accounts by telephone, e-mail, near number and name. The first match returns, so a weaker sign
// never overrides a stronger one.
void MoteurParents::juger(LigneLue& ligne) {
    exiger(ligne, {u("nom"), u("prenom")});
    const QString telephone = texte_lu(ligne.donnees.value(u("telephone")));
    const QString email = texte_lu(ligne.donnees.value(u("email"))).toLower();
    // A telephone or e-mail listed in `refusees` holds this message back, so the line is not also
    // told that it has no contact.
    if (telephone.isEmpty() && email.isEmpty() && !ligne.refusees.contains(u("telephone")) &&
        !ligne.refusees.contains(u("email")))
        ligne.erreur(u("Un téléphone ou un e-mail est exigé : sans l'un des deux, le parent ne pourra pas activer "
                       "son compte."));

    Json enfants = Json::array();
    for (const QString& texte : liste_lue(ligne.donnees.value(u("enfants")))) {
        // The matricule is tried before the name, so a cell that fits both designates the pupil
        // with that matricule.
        if (const auto it = eleves_par_matricule_.find(texte.toUpper()); it != eleves_par_matricule_.end()) {
            enfants.push_back(it->second);
            continue;
        }
        // These pointers go into `eleves_par_nom_`, which must not change before the chosen pupil
        // is copied below.
        std::vector<const Json*> trouves;
        QSet<QString> ids;
        if (const auto it = eleves_par_nom_.find(tableur::cle(tableur::Valeur(texte))); it != eleves_par_nom_.end()) {
            for (const Json& e : it->second) {
                const QString id = _cle_id(valeurs::champ(e, "id"));
                if (!ids.contains(id)) {
                    ids.insert(id);
                    trouves.push_back(&e);
                }
            }
        }
        // Counts distinct pupils, not entries. The loop goes on after an error, so one pass
        // reports each child that is ambiguous or not found.
        if (trouves.size() >= 2)
            ligne.erreur(u("« ") + texte + u(" » désigne plusieurs élèves : donnez le matricule."));
        else if (trouves.empty())
            ligne.erreur(u("Enfant « ") + texte +
                         u(" » introuvable sur ce poste (ni par le matricule, ni par le nom)."));
        else
            enfants.push_back(*trouves.front());
    }
    ligne.plan["enfants"] = std::move(enfants);
    // A line in error leaves before being recorded in `vus_telephone_` and `vus_email_`, so no
    // later line is joined to it.
    if (ligne.statut == ERREUR) return;

    // A number the library finds valid neither for the school's country nor by its own code is
    // refused, as the server refuses it: the line is written once it is corrected or emptied.
    const QString pays = connu.pays_de_l_ecole(annee);
    const QString faux = tableur::numero_non_valable(u("Téléphone"), telephone, pays);
    if (!faux.isEmpty()) {
        ligne.erreur(faux + u(" Corrigez-le ou videz la cellule."));
        return;
    }
    // The same parent on an earlier line: by a number that is surely the same, then by e-mail.
    const QString cle_telephone = faux.isEmpty() ? _numero(telephone) : QString();
    std::optional<int> premiere;
    // An empty key is excluded, otherwise lines without a telephone could be taken for one
    // another.
    if (const auto it = vus_telephone_.find(cle_telephone); !cle_telephone.isEmpty() && it != vus_telephone_.end()) {
        for (const Vu& vu : it->second) {
            if (meme_numero(telephone, vu.telephone, pays)) {
                // Lines are recorded as they are judged, so the first match is the earliest of
                // them.
                premiere = vu.numero;
                break;
            }
        }
    }
    if (!premiere && !email.isEmpty()) {
        if (const auto it = vus_email_.find(email); it != vus_email_.end()) premiere = it->second;
    }
    if (premiere) {
        ligne.statut = FUSION;
        // A joined line returns before it is recorded, so the target is always a line that is not
        // itself joined. `lignes_a_ecrire` can therefore look one step back without following a
        // chain.
        ligne.cible_ligne = *premiere;
        ligne.doublon =
            u("Même parent que la ligne ") + QString::number(*premiere) + u(" : ses enfants lui sont rattachés.");
        return;
    }
    if (!cle_telephone.isEmpty()) vus_telephone_[cle_telephone].push_back({ligne.numero, telephone});
    if (!email.isEmpty()) vus_email_.emplace(email, ligne.numero);

    // An account of the mirror: the telephone's, when it is surely the same number, then the
    // e-mail's; a number that only ends like an account's, where the library cannot read one of
    // them, is a probable duplicate.
    std::optional<Json> compte;
    std::optional<Json> proche;
    if (const auto it = par_telephone_.find(cle_telephone); !cle_telephone.isEmpty() && it != par_telephone_.end()) {
        // Read from the end, so that among accounts with the same number the last listed wins, as
        // it does in the e-mail index.
        for (auto p = it->second.rbegin(); p != it->second.rend(); ++p) {
            if (meme_numero(telephone, valeurs::texte_de(*p, "telephone"), pays)) {
                compte = *p;
                break;
            }
        }
        // When both numbers can be read and differ, a shared ending means nothing and no near
        // account is kept. Only the last account of the list is considered.
        if (!compte && numero_douteux(telephone, valeurs::texte_de(it->second.back(), "telephone"), pays))
            proche = it->second.back();
    }
    if (!compte && !email.isEmpty()) {
        // An exact e-mail gives a sure account, and `compte` is examined before `proche`, so it
        // takes precedence over a number that is merely near.
        if (const auto it = par_email_.find(email); it != par_email_.end()) compte = it->second;
    }
    if (compte) {
        const QStringList deja = enfants_du_compte(*compte);
        // Account holding pupils 12 and 15, line naming 15 and 18: one is new, so METTRE_A_JOUR is
        // proposed. With 12 and 15 only, the count stays at 0 and the proposal is IGNORER.
        int nouveaux = 0;
        for (const Json& e : ligne.plan["enfants"]) {
            if (!deja.contains(_cle_id(valeurs::champ(e, "id")))) ++nouveaux;
        }
        ligne.statut = DOUBLON;
        ligne.cible = *compte;
        ligne.action = nouveaux > 0 ? METTRE_A_JOUR : IGNORER;
        ligne.doublon = valeurs::texte_de(*compte, "nom_complet") + u(" a déjà un compte (même téléphone ou e-mail)") +
                        (nouveaux > 0 ? u(" : ") + QString::number(nouveaux) + u(" enfant(s) à lui rattacher.")
                                      : u(", avec ces enfants."));
        return;
    }
    if (proche) {
        _doublon_au_telephone_proche(ligne, *proche);
        return;
    }
    // Reached only when neither telephone nor e-mail led to an account. Two parents may share a
    // name, so the match is only probable and creation remains open to the user.
    if (const auto it = par_nom_.find(tableur::cle(tableur::Valeur(ligne.libelle))); it != par_nom_.end()) {
        ligne.statut = DOUBLON;
        ligne.cible = it->second.front();
        ligne.probable = true;
        ligne.doublon = u("Doublon probable : un parent s'appelle déjà ") +
                        valeurs::texte_de(it->second.front(), "nom_complet") + u(" (autre téléphone ou e-mail).");
    }
}

// Builds at most one write: a PATCH of the children's list for a joined line or an update,
// otherwise a POST creating the account. It relies on the `enfants` that `juger` put in the plan,
// and on earlier lines having been through here first.
QList<Ecriture> MoteurParents::ecritures(LigneLue& ligne, const QString& action) {
    QStringList ids;
    Json affiches = Json::array();
    for (const Json& e : valeurs::champ(ligne.plan, "enfants")) {
        const QString id = _cle_id(valeurs::champ(e, "id"));
        ids << id;
        affiches.push_back(Json{{"id", json::utf8(id)}, {"nom_complet", valeurs::champ(e, "nom_complet")}});
    }
    const QString libelle = u("Familles : ") + ligne.libelle;
    const bool fusion = ligne.statut == FUSION;
    if (fusion || action == METTRE_A_JOUR) {
        const QString objet = identifiant_de(ligne);
        // With no account to address there is nothing to write; `executer` counts a line with an
        // empty list among the ignored.
        if (objet.isEmpty()) return {};
        QStringList liste;
        if (fusion) {
            if (const auto it = comptes_.find(*ligne.cible_ligne); it != comptes_.end()) liste = it->second;
        } else if (ligne.cible) {
            // An update starts from the children the account already has, so that they stay in the
            // list sent.
            liste = enfants_du_compte(*ligne.cible);
        }
        for (const QString& id : ids) {
            if (!liste.contains(id)) liste << id;
        }
        // Kept under the target's number, because the next line joined to it looks there and not
        // under this one.
        if (fusion) comptes_[*ligne.cible_ligne] = liste;
        // Also needed for an updated duplicate: later lines may be joined to it and will start
        // from this list.
        comptes_[ligne.numero] = liste;
        Json corps = Json{{"eleves", en_json(liste)}};
        // A joined line sends only children. An update adds those of these three cells that
        // `_sans_vides` leaves; the name, telephone and e-mail of the line are not sent.
        if (!fusion) {
            Json en_plus = Json::object();
            for (const char* cle : {"profession", "quartier", "adresse"})
                en_plus[cle] = json::depuis(texte_lu(ligne.donnees.value(u(cle))));
            const Json pleins = _sans_vides(en_plus);
            for (const auto& [k, v] : pleins.items()) corps[k] = v;
        }
        ligne.plan["identifiant"] = json::depuis(objet);
        Ecriture e;
        e.ressource = u("parents");
        e.methode = u("PATCH");
        e.corps = std::move(corps);
        e.objet = objet;
        e.libelle = libelle;
        e.affichage = Json{{"eleves", en_json(liste)}};
        return {e};
    }

    // A line run again keeps the identifier it drew, so that nothing is created twice.
    QString objet = _cle_id(valeurs::champ(ligne.plan, "identifiant"));
    if (objet.isEmpty()) objet = nouvel_identifiant(ligne);
    auto lu = [&ligne](const char* cle) { return json::depuis(texte_lu(ligne.donnees.value(u(cle)))); };
    const QString lien = texte_lu(ligne.donnees.value(u("lien")));
    Json corps = Json::object();
    corps["prenom"] = lu("prenom");
    corps["nom"] = lu("nom");
    corps["email"] = lu("email");
    corps["telephone"] = json::depuis(
        tableur::telephone_range(texte_lu(ligne.donnees.value(u("telephone"))), connu.pays_de_l_ecole(annee)));
    // An empty cell gives the relationship "tuteur".
    corps["lien"] = json::depuis(lien.isEmpty() ? u("tuteur") : lien);
    corps["profession"] = lu("profession");
    corps["adresse"] = lu("adresse");
    corps["quartier"] = lu("quartier");
    corps["numero_wave"] = lu("numero_wave");
    corps["eleves"] = en_json(ids);
    // The starting list for lines joined to this one.
    comptes_[ligne.numero] = ids;
    Ecriture e;
    e.ressource = u("parents");
    e.methode = u("POST");
    e.objet = objet;
    e.libelle = libelle;
    // Has to be built before `corps` is moved below, since it reads the telephone from it.
    e.affichage = Json{{"nom_complet", json::utf8(ligne.libelle)},
                       {"enfants", std::move(affiches)},
                       {"eleves", en_json(ids)},
                       {"telephone", corps["telephone"]}};
    e.corps = std::move(corps);
    return {e};
}

}  // namespace importation
