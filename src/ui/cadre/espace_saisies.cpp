// The workspace's guard of typed work: before the window closes, the account signs out or the
// viewed school or year changes, every screen and page of the stack is asked what it holds typed
// and not sent, and the person is asked once for all of them; what the person chose to lose is
// let go by its page, so that the next gesture does not ask again.
#include "ui/cadre/espace.h"

#include "ui/kit/ecran.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/page.h"

#include <QList>
#include <QPointer>

namespace espace {

QStringList Espace::travail_non_envoye() const {
    QStringList phrases;
    QList<const QWidget*> vus;
    const auto demander = [&](QWidget* w) {
        if (!w || vus.contains(w)) return;
        vus.append(w);
        if (const auto* p = dynamic_cast<const page::PageDuPoste*>(w)) {
            const QString phrase = p->travail_non_envoye();
            if (!phrase.isEmpty()) phrases.append(phrase);
        }
    };
    if (pages)
        for (int i = 0; i < pages->count(); ++i) demander(pages->widget(i));
    for (ecran::EcranMetier* e : ecrans) demander(e);
    return phrases;
}

void Espace::garder_les_brouillons() {
    QList<QWidget*> vus;
    const auto garder = [&](QWidget* w) {
        if (!w || vus.contains(w)) return;
        vus.append(w);
        if (auto* p = dynamic_cast<page::PageDuPoste*>(w)) p->garder_en_brouillon();
    };
    if (pages)
        for (int i = 0; i < pages->count(); ++i) garder(pages->widget(i));
    for (ecran::EcranMetier* e : ecrans) garder(e);
}

bool Espace::laisser_perdre(const QString& titre, const QString& bouton) {
    if (occupation::fin_demandee()) return true;
    const QStringList phrases = travail_non_envoye();
    if (phrases.isEmpty()) return true;
    if (!modale::confirmer(this, titre,
                           phrases.join(QLatin1Char('\n')) + QStringLiteral("\nCe qui a été saisi sera perdu."), bouton,
                           QStringLiteral("danger")))
        return false;
    // Lost as the person chose: each page that held typed work lets it go, and the next gesture
    // asks nothing of it again.
    QList<QPointer<QWidget>> a_laisser;
    const auto noter = [&](QWidget* w) {
        if (!w || a_laisser.contains(w)) return;
        if (const auto* p = dynamic_cast<const page::PageDuPoste*>(w); p && !p->travail_non_envoye().isEmpty())
            a_laisser.append(w);
    };
    if (pages)
        for (int i = 0; i < pages->count(); ++i) noter(pages->widget(i));
    for (ecran::EcranMetier* e : ecrans) noter(e);
    for (const QPointer<QWidget>& w : std::as_const(a_laisser))
        if (auto* p = dynamic_cast<page::PageDuPoste*>(w.data())) p->laisser_tomber();
    return true;
}

}  // namespace espace
