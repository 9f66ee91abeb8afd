/*
 * Carries an import from judged lines to its final report. A LigneLue gathers errors and warnings
 * while it is judged, and Lecture counts its lines and picks those without an error. Bilan then
 * collects report lines, takes in a later run of some of them, and gives a workbook or a summary
 * sentence. Its counters are held apart from its report lines, so code that adds a line must also
 * adjust the matching counter. The free functions at the end put identifiers and cell values into
 * the forms used for comparison and for request bodies.
 */
#include "regles/importation/importation.h"
#include "socle/compte_fr.h"
#include "socle/litteral.h"

#include "socle/valeurs.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace importation {

namespace {

using litteral::u;
QString nombre(int n) { return compte_fr::entier(n); }

}  // namespace

// The list is built once, on the first call. The key of its third entry is the text "creer", the
// same as the ordinary creation status.
const QList<std::pair<QString, QString>>& ACTIONS() {
    static const QList<std::pair<QString, QString>> A{
        {IGNORER, u("Ignorer")}, {METTRE_A_JOUR, u("Mettre à jour")}, {CREER_QUAND_MEME, u("Créer quand même")}};
    return A;
}

// ---- LigneLue ----

void LigneLue::erreur(const QString& message) {
    erreurs << message;
    statut = ERREUR;
}

// Leaves the status alone, unlike erreur, so a line with only warnings stays importable.
void LigneLue::avertir(const QString& message) { avertissements << message; }

QStringList LigneLue::phrases() const {
    QStringList sortie;
    for (const QString& e : erreurs) sortie << u("Ligne ") + QString::number(numero) + u(" : ") + _minuscule(e);
    return sortie;
}

QString LigneLue::message() const {
    if (!erreurs.isEmpty()) return erreurs.join(QLatin1Char(' '));
    QStringList pieces;
    if (!doublon.isEmpty()) pieces << doublon;
    pieces << avertissements;
    return pieces.join(QLatin1Char(' '));
}

// ---- Lecture ----

int Lecture::compter(const QString& statut) const {
    int n = 0;
    for (const LigneLue& l : lignes) n += l.statut == statut ? 1 : 0;
    return n;
}

// Duplicates are included. The pointers aim into `lignes`, so they hold only while this Lecture
// lives and its list is unchanged.
QList<const LigneLue*> Lecture::importables() const {
    QList<const LigneLue*> sortie;
    for (const LigneLue& l : lignes) {
        if (l.statut != ERREUR) sortie << &l;
    }
    return sortie;
}

// ---- Bilan ----

void Bilan::noter(const LigneLue& ligne, const QString& statut, const QString& message) {
    lignes.append({ligne.numero, ligne.valeurs, statut, message});
}

QList<int> Bilan::numeros_a_renvoyer() const {
    QList<int> numeros;
    for (const LigneDuRapport& l : lignes)
        if (l.statut == A_RENVOYER) numeros << l.numero;
    return numeros;
}

// Each replaced line leaves its old counter, then the new run's totals are added whole. With 3
// created and 2 to send again, a run that creates one and must still resend the other gives 4
// created and 2 - 2 + 1 = 1 to send again. Lines in the new run's `non_importees` are not looked
// at, so their former outcome stands.
void Bilan::reprendre(const Bilan& reprise) {
    QHash<int, qsizetype> rang;
    // These positions stay right through the loop because new lines only go to the end.
    for (qsizetype i = 0; i < lignes.size(); ++i) rang.insert(lignes[i].numero, i);
    for (const LigneDuRapport& nouvelle : reprise.lignes) {
        const auto it = rang.constFind(nouvelle.numero);
        if (it == rang.constEnd()) {
            lignes.append(nouvelle);
            continue;
        }
        LigneDuRapport& ancienne = lignes[*it];
        // The line leaves the count of its former outcome.
        if (ancienne.statut == A_RENVOYER)
            --a_renvoyer;
        else if (ancienne.statut == A_ENVOYER)
            --differees;
        else if (ancienne.statut == EN_ERREUR)
            --erreurs;
        else if (ancienne.statut == IGNORE)
            --ignores;
        else if (ancienne.statut == MIS_A_JOUR)
            --mis_a_jour;
        else if (ancienne.statut == CREE)
            --crees;
        ancienne = nouvelle;
    }
    crees += reprise.crees;
    mis_a_jour += reprise.mis_a_jour;
    ignores += reprise.ignores;
    erreurs += reprise.erreurs;
    differees += reprise.differees;
    a_renvoyer += reprise.a_renvoyer;
}

// Both lists must already be in ascending number, as std::merge requires: 2, 5 and 3, 4 give 2, 3,
// 4, 5.
QList<LigneDuRapport> Bilan::toutes() const {
    QList<LigneDuRapport> r;
    r.reserve(lignes.size() + non_importees.size());
    std::merge(lignes.begin(), lignes.end(), non_importees.begin(), non_importees.end(), std::back_inserter(r),
               [](const LigneDuRapport& a, const LigneDuRapport& b) { return a.numero < b.numero; });
    return r;
}

QByteArray Bilan::xlsx() const { return tableur::rapport_xlsx(entetes, toutes()); }

QString Bilan::phrase() const {
    QStringList pieces;
    // The created count is given even at zero, so the sentence is never empty: 4 deferred lines
    // alone begin « 0 créé · 4 à envoyer ».
    pieces << nombre(crees) + u(" créé") + (crees > 1 ? u("s") : QString());
    if (mis_a_jour != 0) pieces << nombre(mis_a_jour) + u(" mis à jour");
    if (ignores != 0) pieces << nombre(ignores) + u(" ignoré") + (ignores > 1 ? u("s") : QString());
    if (erreurs != 0) pieces << nombre(erreurs) + u(" en erreur");
    if (differees != 0) pieces << nombre(differees) + u(" à envoyer");
    if (a_renvoyer != 0) pieces << nombre(a_renvoyer) + u(" à renvoyer");
    QString phrase = pieces.join(u(" · "));
    if (differees != 0) phrase += u(" — sans réseau : gardé sur ce poste, envoyé au retour de la connexion");
    return phrase;
}

// ---- Small values ----

QString _minuscule(const QString& phrase) {
    if (phrase.isEmpty()) return phrase;
    // The first character, a pair of surrogates included.
    const int n = phrase.at(0).isHighSurrogate() && phrase.size() > 1 ? 2 : 1;
    return phrase.left(n).toLower() + phrase.mid(n);
}

QString _cle_id(const Json& valeur) {
    if (valeur.is_array() || valeur.is_object()) return valeurs::texte(valeur);
    return valeurs::texte_ou_vide(valeur);
}

// Works on the top level only: null, "" and [] are dropped, while false, 0 and {} stay. A body
// that is not an object gives {}.
Json _sans_vides(const Json& corps) {
    Json sortie = Json::object();
    if (!corps.is_object()) return sortie;
    for (auto it = corps.begin(); it != corps.end(); ++it) {
        const Json& v = it.value();
        if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty()) || (v.is_array() && v.empty()))
            continue;
        sortie[it.key()] = v;
    }
    return sortie;
}

Json _iso(const tableur::Valeur& valeur) {
    if (const auto* d = std::get_if<QDate>(&valeur)) {
        return d->isValid() ? json::depuis(d->toString(Qt::ISODate)) : Json();
    }
    if (const auto* dt = std::get_if<QDateTime>(&valeur)) {
        return dt->isValid() ? json::depuis(dt->toString(Qt::ISODate)) : Json();
    }
    if (const auto* t = std::get_if<QString>(&valeur)) return t->isEmpty() ? Json() : json::depuis(*t);
    if (const auto* b = std::get_if<bool>(&valeur)) return *b ? Json(true) : Json();
    if (const auto* i = std::get_if<long long>(&valeur)) return *i != 0 ? Json(*i) : Json();
    if (const auto* x = std::get_if<double>(&valeur)) return *x != 0.0 ? Json(*x) : Json();
    // A decimal travels as text, which spares its digits a passage through binary floating point.
    if (const auto* m = std::get_if<Decimal>(&valeur)) {
        return m->est_zero() ? Json() : json::depuis(m->texte());
    }
    if (const auto* i = std::get_if<tableur::Imbrique>(&valeur)) return i->valeur.empty() ? Json() : i->valeur;
    return Json();
}

}  // namespace importation
