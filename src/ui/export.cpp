#include "ui/export.h"

#include <charconv>
#include <cmath>

#include <QRegularExpression>

#include "config.h"
#include "erreurs.h"
#include "json.h"
#include "tableur.h"
#include "valeurs.h"

namespace export_ {

namespace {

bool debut_de_formule(QChar c) {
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

QString nettoye(QString t) {
    t.remove(QChar(0x202F));
    t.remove(QChar(0x00A0));
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

const QRegularExpression& nombre_simple() {
    static const QRegularExpression e(QStringLiteral(R"(^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)\s*$)"));
    return e;
}

const QRegularExpression& nombre_avec_exposant() {
    static const QRegularExpression e(QStringLiteral(R"(^\s*([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)\s*$)"));
    return e;
}

bool ouvert_par_un_tableur(const QString& format_) {
    return format_ == u"xlsx" || format_ == u"xls" || format_ == u"ods" || format_ == u"tsv";
}

void verifier_largeurs(const QStringList& entetes, const Lignes& lignes) {
    for (qsizetype i = 0; i < lignes.size(); ++i)
        if (lignes[i].size() != entetes.size())
            throw Erreur(QStringLiteral("La ligne %1 compte %2 cellules pour %3 colonnes : le tableau ne peut pas être exporté.")
                             .arg(i + 1).arg(lignes[i].size()).arg(entetes.size()));
}

// One record of delimited text, quoted as a spreadsheet expects.
QString enregistrement(const QStringList& champs, QChar separateur) {
    if (champs.size() == 1 && champs[0].isEmpty()) return QStringLiteral("\"\"\r\n");
    QStringList sortie;
    for (const QString& champ : champs) {
        if (champ.contains(separateur) || champ.contains(QLatin1Char('"')) || champ.contains(QLatin1Char('\r')) ||
            champ.contains(QLatin1Char('\n'))) {
            QString c = champ;
            c.replace(QLatin1String("\""), QLatin1String("\"\""));
            sortie << QLatin1Char('"') + c + QLatin1Char('"');
        } else {
            sortie << champ;
        }
    }
    return sortie.join(separateur) + QStringLiteral("\r\n");
}


QString texte_tsv(const tableur::Valeur& v) {
    if (auto e = std::get_if<long long>(&v)) return QString::number(*e);
    if (auto d = std::get_if<double>(&v)) return tableur::texte_du_reel(*d);
    return std::get<QString>(v);
}

Json json_de(const tableur::Valeur& v) {
    if (auto e = std::get_if<long long>(&v)) return Json(*e);
    if (auto d = std::get_if<double>(&v)) return Json(*d);
    return Json(json::utf8(std::get<QString>(v)));
}

QString echappe_html(QString t) {
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    t.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    t.replace(QLatin1Char('\''), QLatin1String("&#x27;"));
    return t;
}

QString nom_de_feuille(const QString& titre) {
    QString nom = valeurs::debut(titre.isEmpty() ? QStringLiteral("Feuille") : titre, 31);
    for (QChar& c : nom)
        if (QStringView(u"[]:*?/\\").contains(c)) c = u'_';
    return nom;
}

// Writes the whole file in one step; a failure names the file and its cause.
void ecrire(const QString& chemin, const QByteArray& octets) {
    try {
        config::ecrire_atomique(chemin, octets);
    } catch (const Erreur& e) {
        throw Erreur(QStringLiteral("Impossible d'écrire ") + chemin + QStringLiteral(" : ") + e.message());
    }
}

}  // namespace

bool est_un_nombre(const QString& texte) {
    const QString t = nettoye(texte);
    return nombre_simple().match(t).hasMatch();
}

QString cellule_sure(const QString& valeur) {
    if (valeur.isEmpty()) return valeur;
    if (debut_de_formule(valeur.front()) && !est_un_nombre(valeur)) return QLatin1Char('\'') + valeur;
    return valeur;
}

tableur::Valeur nombre(const QString& texte) {
    const auto m = nombre_avec_exposant().match(nettoye(texte));
    if (!m.hasMatch()) return texte;
    const std::string s = json::utf8(m.captured(1));
    const char* debut = s.data() + (s.front() == '+' ? 1 : 0);
    const char* fin = s.data() + s.size();
    if (s.find_first_of(".eE") == std::string::npos) {
        long long e = 0;
        if (std::from_chars(debut, fin, e).ec == std::errc()) return e;
    }
    double d = 0;
    if (std::from_chars(debut, fin, d).ec != std::errc() || !std::isfinite(d)) return texte;
    if (d == std::trunc(d) && std::fabs(d) < 9.2e18) return static_cast<long long>(d);
    return d;
}

void csv_du_tableau(const QString& chemin, const QStringList& entetes, const Lignes& lignes,
                    const Nombres& nombres) {
    const QSet<int> colonnes = nombres.value_or(QSet<int>());
    QString texte;
    QStringList champs;
    for (const QString& e : entetes) champs << cellule_sure(e);
    texte += enregistrement(champs, u';');
    for (const QStringList& ligne : lignes) {
        champs.clear();
        for (int c = 0; c < ligne.size(); ++c) {
            QString cellule = ligne[c];
            if (colonnes.contains(c)) {
                cellule.remove(QChar(0x202F));
                cellule.remove(QLatin1Char(' '));
            }
            champs << cellule_sure(cellule);
        }
        texte += enregistrement(champs, u';');
    }
    ecrire(chemin, QByteArray("\xEF\xBB\xBF") + texte.toUtf8());
}

QByteArray octets_du_tableau(const QString& format_, const QStringList& entetes, const Lignes& lignes,
                             const Nombres& nombres, const QString& titre) {
    const bool sur = ouvert_par_un_tableur(format_);
    auto neutre = [sur](const QString& t) { return sur ? cellule_sure(t) : t; };
    const QSet<int> colonnes = nombres.value_or(QSet<int>());
    verifier_largeurs(entetes, lignes);
    QStringList tetes;
    for (const QString& e : entetes) tetes << neutre(e);
    QList<QList<tableur::Valeur>> rangs;
    for (const QStringList& ligne : lignes) {
        QList<tableur::Valeur> rang;
        for (int c = 0; c < ligne.size(); ++c) {
            tableur::Valeur v = colonnes.contains(c) ? nombre(ligne[c]) : tableur::Valeur(ligne[c]);
            if (auto t = std::get_if<QString>(&v)) v = neutre(*t);
            rang << v;
        }
        rangs << rang;
    }
    if (format_ == u"xlsx") {
        tableur::FeuilleEcrite f;
        f.nom = nom_de_feuille(titre);
        QList<tableur::Valeur> tete;
        for (const QString& e : tetes) tete << e;
        f.lignes << tete << rangs;
        return tableur::ecrire_xlsx({f});
    }
    if (format_ == u"tsv") {
        QString texte = enregistrement(tetes, u'\t');
        for (const auto& rang : rangs) {
            QStringList champs;
            for (const auto& v : rang) champs << texte_tsv(v);
            texte += enregistrement(champs, u'\t');
        }
        return texte.toUtf8();
    }
    if (format_ == u"json") {
        Json tableau = Json::array();
        for (const auto& rang : rangs) {
            Json objet = Json::object();
            for (int c = 0; c < rang.size(); ++c) objet[json::utf8(tetes[c])] = json_de(rang[c]);
            tableau.push_back(std::move(objet));
        }
        return QByteArray::fromStdString(json::ecrire(tableau, json::Forme{-1, ", ", ": ", false}));
    }
    if (format_ == u"html") {
        Lignes textes;
        for (const auto& rang : rangs) {
            QStringList champs;
            for (const auto& v : rang) champs << texte_tsv(v);
            textes << champs;
        }
        return html_du_tableau(nom_de_feuille(titre), QString(), tetes, textes, nombres).toUtf8();
    }
    throw Erreur(QStringLiteral("Le format d'export « %1 » n'est pas disponible.").arg(format_));
}

void tableur_du_tableau(const QString& chemin, const QString& format_, const QStringList& entetes,
                        const Lignes& lignes, const Nombres& nombres, const QString& titre) {
    // Built whole in memory first: a refused table leaves any earlier file untouched.
    const QByteArray octets = octets_du_tableau(format_, entetes, lignes, nombres, titre);
    ecrire(chemin, octets);
}

QString html_du_tableau(const QString& titre, const QString& sous_titre, const QStringList& entetes,
                        const Lignes& lignes, const Nombres& nombres) {
    const QSet<int> colonnes = nombres.value_or(QSet<int>());
    auto classe = [&](int c) { return colonnes.contains(c) ? QStringLiteral(" class=\"n\"") : QString(); };
    QStringList p;
    p << QStringLiteral("<html><head><meta charset=\"utf-8\"><style>\n")
      << QStringLiteral("body { font-family: sans-serif; font-size: 9pt; color: #111; }\n")
      << QStringLiteral("h1 { font-size: 14pt; margin: 0 0 2pt 0; }\n")
      << QStringLiteral(".sous { color: #555; margin-bottom: 10pt; }\n")
      << QStringLiteral("table { border-collapse: collapse; width: 100%; }\n")
      << QStringLiteral("th { text-align: left; font-size: 8pt; letter-spacing: .04em; text-transform: uppercase;\n")
      << QStringLiteral("     color: #555; border-bottom: 1.5pt solid #111; padding: 4pt 5pt; }\n")
      << QStringLiteral("td { border-bottom: .5pt solid #ccc; padding: 4pt 5pt; }\n")
      << QStringLiteral("th.n, td.n { text-align: right; font-family: monospace; }\n")
      << QStringLiteral("</style></head><body>");
    p << QStringLiteral("<h1>") << echappe_html(titre) << QStringLiteral("</h1><div class=\"sous\">")
      << echappe_html(sous_titre) << QStringLiteral("</div><table><thead><tr>");
    for (int c = 0; c < entetes.size(); ++c)
        p << QStringLiteral("<th") << classe(c) << QStringLiteral(">") << echappe_html(entetes[c]) << QStringLiteral("</th>");
    p << QStringLiteral("</tr></thead><tbody>");
    for (const QStringList& ligne : lignes) {
        p << QStringLiteral("<tr>");
        for (int c = 0; c < ligne.size(); ++c)
            p << QStringLiteral("<td") << classe(c) << QStringLiteral(">") << echappe_html(ligne[c]) << QStringLiteral("</td>");
        p << QStringLiteral("</tr>");
    }
    p << QStringLiteral("</tbody></table></body></html>");
    return p.join(QString());
}

}  // namespace export_
