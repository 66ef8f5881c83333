SELECT I.*, C.CurrencyID FROM UnARInv I INNER JOIN Customer C ON I.CustomerID = C.CustomerID
WHERE (I.Posted = false) and (I.Printed = true)
