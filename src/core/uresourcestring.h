// Resource strings shared by several windows.
#pragma once

#include "core/uResourceStrings.h"

// The language's own name ("Русский" in the built-in texts); a translation file names its language with it.
extern const TResourceString slanguagename;
// "Не корректный email адрес".
extern const TResourceString smsgerroremail;
// The question before a line leaves a cart or an order ("%1": the product's name).
extern const TResourceString msgquestioncartpositiondelete;
// The caption of a grid's totals ("Итоги:").
extern const TResourceString sgridtotal;
// The title of the customer picker ("Выберите клиента").
extern const TResourceString stitleselectcustomer;
// The caption of a name column ("Наименование").
extern const TResourceString scolumnnamecaption;
// The error of an answer that did not come ("Ошибка соединения с сервером. ", with its trailing blank).
extern const TResourceString sconnectionfailed;
